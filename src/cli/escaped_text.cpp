/*
 * Makes any text printable on one line by walking it a code point at a time and replacing what
 * isControl names. escapedText leaves most backslashes alone, asking startsEscape about the
 * character behind each, while quotedText escapes quotes and backslashes itself and hands single
 * characters to escapedText.
 */
#include "cli/escaped_text.h"

#include <algorithm>

namespace {

// A surrogate pair joined by codePointAt is above 0xFFFF, so the surrogate range matches only a
// lone one.
bool isControl(char32_t c, LineBreaks lineBreaks) {
    if (lineBreaks == LineBreaks::Kept && (c == U'\n' || c == U'\r'))
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0xD800 && c <= 0xDFFF);
}

// The character at `at`, a surrogate pair as one; a lone surrogate as itself.
char32_t codePointAt(const QString &text, qsizetype at, qsizetype *units) {
    const QChar first = text.at(at);
    // The bound is tested before the next unit is read, as a text may end in a high surrogate.
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    }
    *units = 1;
    return first.unicode();
}

// Whether a backslash in front of this character would be read as an escape.
bool startsEscape(const QString &text, qsizetype at, LineBreaks lineBreaks) {
    // A backslash at the end of the text has nothing behind it to form an escape with.
    if (at >= text.size())
        return false;
    const QChar next = text.at(at);
    if (next == u'\\' || next == u'n' || next == u'r' || next == u't' || next == u'x' ||
        next == u'u')
        return true;
    // A control character counts too, since it will itself be written with a leading backslash.
    qsizetype units = 0;
    return isControl(codePointAt(text, at, &units), lineBreaks);
}

// Pads with zeros but never cuts: 7 in two digits is 07.
QString hex(char32_t c, int digits) {
    return QString::number(uint(c), 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString escapedText(const QString &text, LineBreaks lineBreaks) {
    // Looks at single UTF-16 units, so a text with a surrogate pair fails this test and takes the
    // loop below, which keeps the pair whole.
    const bool plain = std::none_of(text.begin(), text.end(), [lineBreaks](QChar c) {
        return c == u'\\' || isControl(c.unicode(), lineBreaks);
    });
    if (plain)
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    qsizetype units = 1;
    for (qsizetype at = 0; at < text.size(); at += units) {
        const char32_t c = codePointAt(text, at, &units);
        if (c == U'\\') {
            // A backslash before the letter n is doubled, one before the letter a stays single.
            escaped += startsEscape(text, at + 1, lineBreaks) ? QLatin1String("\\\\")
                                                              : QLatin1String("\\");
        } else if (!isControl(c, lineBreaks)) {
            escaped += QStringView(text).mid(at, units);
        } else if (c == U'\n') {
            escaped += QLatin1String("\\n");
        } else if (c == U'\r') {
            escaped += QLatin1String("\\r");
        } else if (c == U'\t') {
            escaped += QLatin1String("\\t");
        } else if (c < 0x80) {
            escaped += QLatin1String("\\x") + hex(c, 2);
        } else {
            escaped += QLatin1String("\\u{") + hex(c, 4) + QLatin1Char('}');
        }
    }
    return escaped;
}

// Backslashes are doubled without regard to what follows, unlike in escapedText, so a closing
// quote can't be read as escaped.
QString quotedText(const QString &text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    qsizetype units = 1;
    for (qsizetype at = 0; at < text.size(); at += units) {
        const char32_t c = codePointAt(text, at, &units);
        if (c == U'"' || c == U'\\') {
            quoted += QLatin1Char('\\');
            quoted += QStringView(text).mid(at, units);
        } else {
            // A character alone is escaped as it is in any text.
            quoted += escapedText(QStringView(text).mid(at, units).toString());
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}
