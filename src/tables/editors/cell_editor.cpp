#include "tables/editors/cell_editor.h"

#include "rules/brewing_rules.h"
#include "tables/cell_field.h"
#include "tables/error_color.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The field's height where the font leaves it room; a larger font takes from it for the error.
constexpr int roomyFieldHeight = 38;
// An error text is a little smaller than the field's.
constexpr qreal errorTextScale = 0.8;

QFont errorFont(const QFont &font) {
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * errorTextScale);
    return small;
}

// The error text, wrapped, in the error colour of the palette the platform theme hands down.
class ErrorLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(errorColor(palette()));
        painter.drawText(rect(), errorTextFlags, text());
    }
};

} // namespace

CellEditor::CellEditor(SettingsField column, QWidget *parent) : QWidget(parent), _column(column) {
    setFixedHeight(editorHeight);
    _controller = new CellField(this);
    _controller->setObjectName(QStringLiteral("cellField"));
    _controller->setFrame(true);
    _controller->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setFocusProxy(_controller);

    if (isChecked(column)) {
        _errorLabel = new ErrorLabel(this);
        _errorLabel->setObjectName(QStringLiteral("cellError"));
        _errorLabel->setWordWrap(true);
        _errorLabel->hide();
    }
    _layOut();

    connect(_controller, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (handsOnChange())
            Q_EMIT edited(text);
    });
    connect(_controller, &QLineEdit::returnPressed, this,
            [this] { Q_EMIT edited(_controller->text()); });
    connect(_controller, &CellField::left, this, &CellEditor::left);
    connect(_controller, &CellField::blockPasted, this, &CellEditor::blockPasted);
}

void CellEditor::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _layOut();
}

void CellEditor::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _layOut();
}

int CellEditor::_fieldHeight() const {
    // Every field of a row is as high, whether its column has errors or not, and stays so as
    // errors come and go: two lines of error text fit under it, so that none is cut off in a
    // 100-pixel slot, unless the field's own text needs more.
    const int errorRoom = 2 * QFontMetrics(errorFont(font())).lineSpacing();
    const int needed = std::min(_controller->minimumSizeHint().height(), roomyFieldHeight);
    return std::max(std::min(editorHeight - errorRoom, roomyFieldHeight), needed);
}

void CellEditor::_layOut() {
    const int field = _fieldHeight();
    _controller->setGeometry(0, 0, width(), field);
    if (!_errorLabel)
        return;
    _errorLabel->setGeometry(2, field, width() - 2, editorHeight - field);
    // Where even two lines are too few, as in a large font, the text gets smaller rather than
    // cut off.
    _errorLabel->setFont(fittingFont(errorFont(font()), _errorLabel->text(), _errorLabel->size()));
}

void CellEditor::remake(const QString &text, const std::optional<QString> &error) {
    _controller->showText(text);
    _setErrorText(error);
}

void CellEditor::showRecorded(const QString &text, const std::optional<QString> &error) {
    if (!_controller->hasFocus() && _controller->text() != text)
        _controller->showText(text);
    _setErrorText(error);
}

QLineEdit *CellEditor::field() const {
    return _controller;
}

QString CellEditor::text() const {
    return _controller->text();
}

void CellEditor::_setErrorText(const std::optional<QString> &errorText) {
    if (!_errorLabel || errorText == _errorText)
        return;
    _errorText = errorText;
    _errorLabel->setText(_errorText.value_or(QString()));
    _layOut();
    _errorLabel->setVisible(_errorText.has_value());
    // The tooltip says it too, larger where a small font had to fit it in.
    setToolTip(_errorText.value_or(QString()));
    _controller->setToolTipNote(_errorText.value_or(QString()));
}
