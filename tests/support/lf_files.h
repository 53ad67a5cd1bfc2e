#pragma once

#include <QtTest>

// Settings files as spreadsheets and table tools write them: rows ended with LF, the rows
// padded with empty cells to the widest row, line breaks inside quoted cells. Each with the text
// an export writes of it once read as such tools write files, and the note that reading gives.
inline void addLfFileRows() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("canonical");
    QTest::addColumn<QString>("note");
    // clang-format off
    QTest::newRow("LibreOffice: padded rows, a final LF") << QByteArray("h,,,,,,,\n1,2,,,,,,\nn,m,,,,,,\nt,,,,,,,\n85,100,300,25,25,25,25,x\nf,,,,,,,\n") << QByteArray("h\r\n1,2\r\nn,m\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << "Read as spreadsheets and data tools write files: 6 rows ended with LF alone and are written with CR LF; 33 empty cells padding 5 rows were dropped.";
    QTest::newRow("VisiData: LF inside quoted cells, no final LF") << QByteArray("h\n1,2\n\"n\nnew\",m\nt\n85,100,300,25,25,25,25,\"x\ny\"\nf") << QByteArray("h\r\n1,2\r\n\"n\nnew\",m\r\nt\r\n85,100,300,25,25,25,25,\"x\ny\"\r\nf") << "Read as spreadsheets and data tools write files: 5 rows ended with LF alone and are written with CR LF.";
    QTest::newRow("CR LF mixed with LF") << QByteArray("h\r\n1,2\nn,m\r\nt\n85,100,300,25,25,25,25,x\r\n90,100,300,25,25,25,25,\"a\r\nb\"\nf\n") << QByteArray("h\r\n1,2\r\nn,m\r\nt\r\n85,100,300,25,25,25,25,x\r\n90,100,300,25,25,25,25,\"a\r\nb\"\r\nf") << "Read as spreadsheets and data tools write files: 4 rows ended with LF alone and are written with CR LF.";
    QTest::newRow("the name row keeps a cell for each tea") << QByteArray("h\n1,2,3,,\na,,,,\nt\n85,100,300,25,25,25,25,x\nf") << QByteArray("h\r\n1,2,3\r\na,,\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << "Read as spreadsheets and data tools write files: 5 rows ended with LF alone and are written with CR LF; 4 empty cells padding 2 rows were dropped.";
    QTest::newRow("a quoted empty cell is no padding") << QByteArray("h\n1,,,\nn,\"\",,\nt\n85,100,300,25,25,25,25,x\nf\n") << QByteArray("h\r\n1\r\nn\r\nt\r\n85,100,300,25,25,25,25,x\r\nf") << "Read as spreadsheets and data tools write files: 6 rows ended with LF alone and are written with CR LF; 5 empty cells padding 2 rows were dropped.";
    // clang-format on
}
