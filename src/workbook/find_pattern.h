#pragma once

#include <QRegularExpression>
#include <QString>

// What a search looks for in a cell's text: the text anywhere in it or the whole of it, taken
// as it stands or as a regular expression, with or without case; and what replacing makes of a
// cell that matches.
class FindPattern {
public:
    struct Options {
        Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
        bool wholeCell = false;
        bool regularExpression = false;
    };

    FindPattern() = default;
    FindPattern(QString text, Options options);

    const QString &text() const { return _text; }
    const Options &options() const { return _options; }
    // An empty text finds nothing, nor does a regular expression that does not compile.
    bool findsNothing() const { return _text.isEmpty() || !isValid(); }
    bool isValid() const { return !_options.regularExpression || _expression.isValid(); }
    // Why the regular expression does not compile, and where; empty while it does.
    QString error() const;

    bool matches(const QString &cellText) const;
    // The cell's text with what matches replaced: every occurrence of the text, the whole cell
    // where the whole cell matches, a regular expression's matches with \1 and the like
    // standing for what its groups caught. The text itself where nothing matches.
    QString replaced(const QString &cellText, const QString &with) const;

private:
    QString _text;
    Options _options;
    QRegularExpression _expression;
};
