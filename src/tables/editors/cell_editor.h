#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class AppScope;

// Tells a widget's owner when it gains or loses keyboard focus.
class FocusNode : public QObject {
    Q_OBJECT
public:
    explicit FocusNode(QWidget *watched);
    bool hasFocus() const;

signals:
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_watched;
};

// The inputs an owner builds a settings cell editor with.
struct CellEditorInputs {
    int rowIndex = 0;
    // The cell's stored text.
    QString value;
    std::function<void(const QString &)> onChanged;
};

// A one-line outlined field for one brewing value, with room for an error text under it inside
// its 60-pixel height. It asks for 150 x 60; an owner that fixes the width wins.
class CellEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int editorHeight = 60;

    explicit CellEditor(AppScope &scope, QWidget *parent = nullptr);
    ~CellEditor() override;

    // A rebuild at the same place: new inputs, the field's text, focus and cursor stay.
    virtual void build(CellEditorInputs inputs);
    // The editor starts anew at a place: the field holds the given text (the pending edit or
    // the stored text) and shows the cell's stored error.
    virtual void remake(CellEditorInputs inputs, const QString &shownText);

    QSize sizeHint() const override { return QSize(150, editorHeight); }

    QString text() const;
    QLineEdit *field() const { return _controller; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Hands the text to the owner. The owner may rebuild this editor meanwhile, which replaces
    // the callback being run, so a copy of it is called.
    void handOn(const QString &text) const;

    AppScope &_scope;
    CellEditorInputs _inputs;
    QLineEdit *_controller = nullptr;
    FocusNode *_focusNode = nullptr;
};

// What sets one checked editor apart from the others.
struct CellRule {
    QString validityKey;
    QString errorText;
    std::function<bool(AppScope &, int rowIndex, const QString &text)> isValid;
};

// An editor that checks its text with its rule on every change, stores the result in the
// workbook's registry under its cell, hands the text on and shows the rule's error text while
// its cell's stored result is false.
class CheckedCellEditor : public CellEditor {
    Q_OBJECT
public:
    CheckedCellEditor(AppScope &scope, CellRule rule, QWidget *parent = nullptr);

    void build(CellEditorInputs inputs) override;
    void remake(CellEditorInputs inputs, const QString &shownText) override;

    const CellRule &rule() const { return _rule; }
    std::optional<QString> errorText() const { return _errorText; }
    // The error label under the field; shown exactly while an error text is set.
    QLabel *errorLabel() const { return _errorLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool _isValid(const QString &text) const;
    void _validateAndSubmit(const QString &text);
    void _showStoredResult();
    void _setErrorText(std::optional<QString> errorText);

    CellRule _rule;
    QString _lastValue;
    std::optional<QString> _errorText;
    QLabel *_errorLabel = nullptr;
};
