#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// The lines of two texts as `diff -u` shows them: "--- OLD" and "+++ NEW", then hunks of changed
// lines with three lines around them. Lines end at LF; a CR before it is no part of the shown
// line (it still counts for the comparison), and the other control characters are escaped, so
// that one line of the file is one line here. Nothing is printed for equal texts. For a file
// that does not read as a settings file, so that no change of it is ever hidden.
void printLineDiff(FILE *out, const QByteArray &oldText, const QByteArray &newText,
                   const QString &oldName, const QString &newName);
