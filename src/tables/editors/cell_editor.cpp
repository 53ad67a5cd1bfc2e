#include "tables/editors/cell_editor.h"

#include "vm/app_scope.h"
#include "vm/csv_vm.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int fieldHeight = 38;
const QColor errorColor(0xB0, 0x00, 0x20);

// The error text in the error colour, whatever palette the platform theme hands down.
class ErrorLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(errorColor);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text());
    }
};

} // namespace

FocusNode::FocusNode(QWidget *watched) : QObject(watched), _watched(watched) {
    watched->installEventFilter(this);
}

bool FocusNode::hasFocus() const {
    return _watched->hasFocus();
}

bool FocusNode::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _watched) {
        if (event->type() == QEvent::FocusIn)
            emit focusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            emit focusChanged(false);
    }
    return QObject::eventFilter(watched, event);
}

CellEditor::CellEditor(AppScope &scope, QWidget *parent) : QWidget(parent), _scope(scope) {
    setFixedHeight(editorHeight);
    _controller = new QLineEdit(this);
    _controller->setObjectName(QStringLiteral("cellField"));
    _controller->setFrame(true);
    _controller->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _controller->setGeometry(0, 0, width(), fieldHeight);
    _focusNode = new FocusNode(_controller);
    setFocusProxy(_controller);
}

CellEditor::~CellEditor() {
    // A field that goes while it has focus loses it on the way out; that is no user's edit.
    _controller->blockSignals(true);
    _focusNode->blockSignals(true);
}

void CellEditor::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _controller->setGeometry(0, 0, width(), fieldHeight);
}

void CellEditor::build(CellEditorInputs inputs) {
    _inputs = std::move(inputs);
}

void CellEditor::remake(CellEditorInputs inputs, const QString &shownText) {
    _inputs = std::move(inputs);
    _controller->setText(shownText);
}

void CellEditor::handOn(const QString &text) const {
    if (const auto onChanged = _inputs.onChanged)
        onChanged(text);
}

QString CellEditor::text() const {
    return _controller->text();
}

CheckedCellEditor::CheckedCellEditor(AppScope &scope, CellRule rule, QWidget *parent)
    : CellEditor(scope, parent), _rule(std::move(rule)) {
    _errorLabel = new ErrorLabel(this);
    _errorLabel->setObjectName(QStringLiteral("cellError"));
    QFont font = _errorLabel->font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    _errorLabel->setFont(font);
    _errorLabel->hide();

    connect(_controller, &QLineEdit::textEdited, this, [this](const QString &text) {
        _lastValue = text;
        _validateAndSubmit(text);
    });
    connect(_controller, &QLineEdit::returnPressed, this,
            [this] { _validateAndSubmit(_controller->text()); });
    connect(_focusNode, &FocusNode::focusChanged, this, [this](bool focused) {
        if (!focused && _lastValue != _inputs.value)
            _validateAndSubmit(_lastValue);
    });
}

void CheckedCellEditor::resizeEvent(QResizeEvent *event) {
    CellEditor::resizeEvent(event);
    _errorLabel->setGeometry(2, fieldHeight, width() - 2, editorHeight - fieldHeight);
}

void CheckedCellEditor::build(CellEditorInputs inputs) {
    CellEditor::build(std::move(inputs));
    _showStoredResult();
}

void CheckedCellEditor::remake(CellEditorInputs inputs, const QString &shownText) {
    CellEditor::remake(std::move(inputs), shownText);
    _lastValue = _inputs.value;
    _showStoredResult();
}

bool CheckedCellEditor::_isValid(const QString &text) const {
    return _rule.isValid(_scope, _inputs.rowIndex, text);
}

void CheckedCellEditor::_validateAndSubmit(const QString &text) {
    const bool valid = _isValid(text);
    // Storing notifies, and the grid rebuilds around this field before the text is handed on.
    _scope.get<CsvVm>().setValidity(_rule.validityKey, _inputs.rowIndex, valid);
    handOn(text);
    _setErrorText(valid ? std::nullopt : std::optional<QString>(_rule.errorText));
}

void CheckedCellEditor::_showStoredResult() {
    const auto stored = _scope.get<CsvVm>().validity(_rule.validityKey, _inputs.rowIndex);
    _setErrorText(stored == false ? std::optional<QString>(_rule.errorText) : std::nullopt);
}

void CheckedCellEditor::_setErrorText(std::optional<QString> errorText) {
    if (errorText == _errorText)
        return;
    _errorText = std::move(errorText);
    _errorLabel->setText(_errorText.value_or(QString()));
    _errorLabel->setVisible(_errorText.has_value());
}
