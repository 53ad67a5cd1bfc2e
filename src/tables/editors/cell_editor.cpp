#include "tables/editors/cell_editor.h"

#include "tables/cell_field.h"
#include "tables/error_color.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int fieldHeight = 38;

// The error text in the error colour, whatever palette the platform theme hands down.
class ErrorLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(errorColor(palette()));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text());
    }
};

} // namespace

CellEditor::CellEditor(SettingsField column, QWidget *parent) : QWidget(parent), _column(column) {
    setFixedHeight(editorHeight);
    _controller = new CellField(this);
    _controller->setObjectName(QStringLiteral("cellField"));
    _controller->setFrame(true);
    _controller->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _controller->setGeometry(0, 0, width(), fieldHeight);
    setFocusProxy(_controller);

    if (fieldInfo(column).rule != FieldRule::None) {
        _errorLabel = new ErrorLabel(this);
        _errorLabel->setObjectName(QStringLiteral("cellError"));
        QFont font = _errorLabel->font();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        _errorLabel->setFont(font);
        _errorLabel->hide();
    }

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
    _controller->setGeometry(0, 0, width(), fieldHeight);
    if (_errorLabel)
        _errorLabel->setGeometry(2, fieldHeight, width() - 2, editorHeight - fieldHeight);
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
    _errorLabel->setVisible(_errorText.has_value());
    // A slot narrower than the text cuts it; the tooltip has it whole.
    setToolTip(_errorText.value_or(QString()));
    _controller->setToolTipNote(_errorText.value_or(QString()));
}
