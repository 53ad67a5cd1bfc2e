#pragma once

#include <QStringList>

#include <cstdio>
#include <optional>

// The program's command line, apart from the program name. With no arguments, or one file to
// import, it starts the editor; everything else is a command that runs without any window:
// check, normalize, diff and show (cli/commands.h), each with its own --help; and --help,
// --version. Exit status: 0 all pass, 1 a value or the layout fails (diff: the files differ),
// 2 a usage, read or write error.

// The arguments without the options every Qt program takes (-style fusion, -platform xcb,
// -reverse, -qwindowgeometry 800x600 ...): those are the editor's, and QApplication takes them
// out of argv itself.
QStringList withoutQtOptions(const QStringList &arguments);
// The style named by -style, if any: it wins over the editor's own.
std::optional<QString> styleOption(const QStringList &arguments);

// Whether the arguments are for runCommandLine rather than the editor: a command, or anything
// but Qt's options and one file to import.
bool isCommandLineCommand(const QStringList &arguments);
// Runs the command and gives its exit status.
int runCommandLine(const QStringList &arguments, FILE *out, FILE *err);
// What the editor is left with once Qt took its options out: an option that Qt left (such as
// X11's -display elsewhere) or a second file is refused as runCommandLine refuses it, with
// status 2; none when it is one file or nothing.
std::optional<int> refuseEditorArguments(const QStringList &left, FILE *err);
