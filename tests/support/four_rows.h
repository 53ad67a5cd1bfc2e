#pragma once

#include <QByteArray>

// Four settings rows told apart by their tea species, three teas by their name.
inline const QByteArray fourRows = "h\r\n"
                                   "1,2,3\r\n"
                                   "a,b,c\r\n"
                                   "t\r\n"
                                   "85,100,300,25,25,25,25,A\r\n"
                                   "90,200,400,10,10,25,10,B\r\n"
                                   "95,300,500,50,50,50,50,C\r\n"
                                   "80,400,600,0,0,0,0,D\r\n"
                                   "f";
