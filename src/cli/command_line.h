#pragma once

#include <QStringList>

#include <cstdio>

// The program's command line, apart from the program name. With no arguments, or one file to
// import, it starts the editor; everything else is a command that runs without any window:
// check, normalize, diff and show (cli/commands.h), each with its own --help; and --help,
// --version. Exit status: 0 all pass, 1 a value or the layout fails (diff: the files differ),
// 2 a usage, read or write error.

// Whether the arguments are for runCommandLine rather than the editor.
bool isCommandLineCommand(const QStringList &arguments);
// Runs the command and gives its exit status.
int runCommandLine(const QStringList &arguments, FILE *out, FILE *err);
