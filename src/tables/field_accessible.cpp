#include "tables/field_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>

namespace {

struct TextRange {
    int start = 0;
    int end = 0;
};

// Where the pieces of a text start for a kind of boundary, in order, the first at 0: its
// characters, its words (each with the spaces and marks after it, up to the next word, as a
// screen reader moves by words), its sentences, or the one line a field has.
QList<int> pieceStarts(const QString &text, QAccessible::TextBoundaryType kind) {
    QList<int> starts{0};
    if (text.isEmpty())
        return starts;
    QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
    switch (kind) {
    case QAccessible::CharBoundary:
        break;
    case QAccessible::WordBoundary:
        finderType = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        finderType = QTextBoundaryFinder::Sentence;
        break;
    default:
        return starts;
    }
    QTextBoundaryFinder finder(finderType, text);
    for (int at = int(finder.toNextBoundary()); at > 0 && at < text.size();
         at = int(finder.toNextBoundary())) {
        // A word starts where a letter or digit follows a boundary. Qt marks no start of an
        // item between ideographs, though each is a word of its own.
        if (finderType != QTextBoundaryFinder::Word || text.at(at).isLetterOrNumber())
            starts << at;
    }
    return starts;
}

// The pieces of a text and the one an offset lies in. An offset at or past the end lies in the
// last piece, apart from characters: there it is the empty place after the last one.
class Pieces {
public:
    Pieces(const QString &text, QAccessible::TextBoundaryType kind)
        : _starts(pieceStarts(text, kind)), _length(int(text.size())) {
        _starts << _length;
        _endIsAPiece = kind == QAccessible::CharBoundary || _length == 0;
    }

    int indexAt(int offset) const {
        if (offset >= _length)
            return _endIsAPiece ? count() : count() - 1;
        int index = 0;
        while (_starts.at(index + 1) <= offset)
            ++index;
        return index;
    }
    TextRange range(int index) const {
        if (index < 0)
            return {0, 0};
        if (index >= count())
            return {_length, _length};
        return {_starts.at(index), _starts.at(index + 1)};
    }

private:
    int count() const { return int(_starts.size()) - 1; }

    QList<int> _starts;
    int _length;
    bool _endIsAPiece = false;
};

QString answer(const QString &text, TextRange range, int *startOffset, int *endOffset) {
    *startOffset = range.start;
    *endOffset = range.end;
    return text.mid(range.start, range.end - range.start);
}

// Asked with the name of each class of an object in turn, from its own up.
QAccessibleInterface *fieldFactory(const QString &className, QObject *object) {
    if (className == QLatin1String(QLineEdit::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new FieldAccessible(static_cast<QLineEdit *>(object));
    return nullptr;
}

} // namespace

FieldAccessible::FieldAccessible(QLineEdit *field)
    : QAccessibleWidget(field, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(QString)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit &FieldAccessible::field() const {
    return *static_cast<QLineEdit *>(widget());
}

void *FieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString FieldAccessible::text(QAccessible::Text kind) const {
    QString said;
    if (kind == QAccessible::Value)
        said = shownText();
    if (said.isEmpty())
        said = QAccessibleWidget::text(kind);
    if (said.isEmpty() && kind == QAccessible::Description)
        said = field().placeholderText();
    return said;
}

void FieldAccessible::setText(QAccessible::Text kind, const QString &text) {
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    if (!field().isReadOnly())
        replaceText(0, characterCount(), text);
}

QAccessible::State FieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = field().isReadOnly();
    state.editable = !field().isReadOnly();
    state.passwordEdit = field().echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

// The text interface.
void FieldAccessible::selection(int index, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
    if (index != 0 || !field().hasSelectedText())
        return;
    *startOffset = field().selectionStart();
    *endOffset = field().selectionEnd();
}

int FieldAccessible::selectionCount() const {
    return field().hasSelectedText() ? 1 : 0;
}

void FieldAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void FieldAccessible::removeSelection(int index) {
    if (index == 0)
        field().deselect();
}

void FieldAccessible::setSelection(int index, int startOffset, int endOffset) {
    if (index != 0)
        return;
    const int start = clamped(startOffset);
    field().setSelection(start, clamped(endOffset) - start);
}

int FieldAccessible::cursorPosition() const {
    return field().cursorPosition();
}

void FieldAccessible::setCursorPosition(int position) {
    field().setCursorPosition(clamped(position));
}

QString FieldAccessible::text(int startOffset, int endOffset) const {
    const int start = clamped(startOffset);
    return shownText().mid(start, std::max(0, clamped(endOffset) - start));
}

int FieldAccessible::characterCount() const {
    return int(field().text().size());
}

QString FieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType kind,
                                      int *startOffset, int *endOffset) const {
    const Pieces pieces(shownText(), kind);
    return answer(shownText(), pieces.range(pieces.indexAt(place(offset))), startOffset, endOffset);
}

QString FieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType kind,
                                          int *startOffset, int *endOffset) const {
    const Pieces pieces(shownText(), kind);
    const int index = pieces.indexAt(place(offset));
    return answer(shownText(), index > 0 ? pieces.range(index - 1) : TextRange{}, startOffset,
                  endOffset);
}

QString FieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType kind,
                                         int *startOffset, int *endOffset) const {
    const Pieces pieces(shownText(), kind);
    return answer(shownText(), pieces.range(pieces.indexAt(place(offset)) + 1), startOffset,
                  endOffset);
}

// One run of the field's own font and colours covers the whole text.
QString FieldAccessible::attributes(int, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QRect FieldAccessible::characterRect(int offset) const {
    const QString shown = shownText();
    if (offset < 0 || offset >= shown.size())
        return {};
    // The caret's rectangle is the one place the field tells; a character lies as far
    // from it as the text between them is wide.
    const QFontMetrics metrics(field().font());
    const QRect caret = field().inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = field().cursorPosition();
    const int x = caret.left() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(caretAt));
    const QRect rect(x, caret.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                     caret.height());
    return {field().mapToGlobal(rect.topLeft()), rect.size()};
}

int FieldAccessible::offsetAtPoint(const QPoint &point) const {
    return field().cursorPositionAt(field().mapFromGlobal(point));
}

void FieldAccessible::scrollToSubstring(int startIndex, int endIndex) {
    field().setCursorPosition(clamped(endIndex));
    field().setCursorPosition(clamped(startIndex));
}

// The editable text interface: through the field's own editing, so that its undo and its
// owner hear of it as of typing.
void FieldAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void FieldAccessible::insertText(int offset, const QString &text) {
    replaceText(offset, offset, text);
}

void FieldAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    if (field().isReadOnly())
        return;
    setSelection(0, startOffset, endOffset);
    if (field().hasSelectedText())
        field().del();
    field().insert(text);
}

// What the field shows: a password field's text is not told.
QString FieldAccessible::shownText() const {
    switch (field().echoMode()) {
    case QLineEdit::Normal:
        return field().text();
    case QLineEdit::NoEcho:
        return {};
    default:
        return {field().text().size(), QLatin1Char('*')};
    }
}

int FieldAccessible::clamped(int offset) const {
    return std::clamp(offset, 0, characterCount());
}

// The bridge asks for the end as -1 and for the caret as -2.
int FieldAccessible::place(int offset) const {
    if (offset == -2)
        return cursorPosition();
    return offset == -1 ? characterCount() : clamped(offset);
}

void installFieldAccessibility() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(fieldFactory);
    installed = true;
}
