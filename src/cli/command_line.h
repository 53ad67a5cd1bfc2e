#pragma once

#include <QStringList>

#include <cstdio>

// The program's command line, apart from the program name. With no arguments, or one file to
// import, it starts the editor; everything else is a command that runs without any window:
//   check [--lang en|zh] FILE...          one line per finding, FILE:ROW:CELL: message
//   normalize [--lang en|zh] IN [-o OUT]  what importing IN and exporting it unedited writes
//   --help, --version
// Exit status: 0 all pass, 1 a value or the layout fails, 2 a usage, read or write error.

// Whether the arguments are for runCommandLine rather than the editor.
bool isCommandLineCommand(const QStringList &arguments);
// Runs the command and gives its exit status.
int runCommandLine(const QStringList &arguments, FILE *out, FILE *err);
