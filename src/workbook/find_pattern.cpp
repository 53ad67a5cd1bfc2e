#include "workbook/find_pattern.h"

#include <utility>

FindPattern::FindPattern(QString text, Options options)
    : _text(std::move(text)), _options(options) {
    if (!_options.regularExpression)
        return;
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::UseUnicodePropertiesOption;
    if (_options.sensitivity == Qt::CaseInsensitive)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    // The whole cell: the expression anchored at both ends, its alternatives kept together.
    const QString pattern = _options.wholeCell ? QRegularExpression::anchoredPattern(_text) : _text;
    _expression = QRegularExpression(pattern, patternOptions);
    // Compiled once here rather than on the first cell of a search.
    _expression.optimize();
}

QString FindPattern::error() const {
    if (isValid())
        return {};
    // The offset counts in the text typed, not in the anchored pattern.
    const qsizetype offset = _expression.patternErrorOffset();
    const qsizetype typedOffset =
        _options.wholeCell ? qBound(qsizetype(0), offset - 5, _text.size()) : offset;
    return _expression.errorString() + QStringLiteral(" (") + QString::number(typedOffset + 1) +
           QStringLiteral(")");
}

bool FindPattern::matches(const QString &cellText) const {
    if (findsNothing())
        return false;
    if (_options.regularExpression)
        return _expression.match(cellText).hasMatch();
    if (_options.wholeCell)
        return cellText.compare(_text, _options.sensitivity) == 0;
    return cellText.contains(_text, _options.sensitivity);
}

QString FindPattern::replaced(const QString &cellText, const QString &with) const {
    if (!matches(cellText))
        return cellText;
    if (_options.regularExpression)
        return QString(cellText).replace(_expression, with);
    if (_options.wholeCell)
        return with;
    return QString(cellText).replace(_text, with, _options.sensitivity);
}
