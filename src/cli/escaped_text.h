#pragma once

#include <QString>

// Whether CR and LF are escaped too, or left to a format that encodes them its own way.
enum class LineBreaks { Escaped, Kept };

// The text with every control character shown as an escape, so that whatever a path or a cell
// holds, a finding stays on one line and no part of it can pass for another finding. Escaped
// are C0, DEL, C1, U+2028 and U+2029 (and a lone surrogate, which UTF-8 cannot carry):
// "\n", "\r", "\t", otherwise "\xNN" below U+0080 and "\u{NNNN}" above. A backslash is doubled
// only where it would otherwise read as the start of an escape, so that "C:\teas\a.csv" turns
// into "C:\\teas\a.csv" and most paths stay as they are.
QString escapedText(const QString &text, LineBreaks lineBreaks = LineBreaks::Escaped);
// The text in double quotes, with its quotes and backslashes escaped as \" and \\ and its
// control characters as escapedText shows them: a value that must not be taken for a bare one.
QString quotedText(const QString &text);
