#pragma once

#include "model/settings_field.h"

#include <QString>
#include <QWidget>

#include <optional>

class CellField;
class QLabel;
class QLineEdit;

// A one-line outlined field for one brewing value, with room for an error text of two lines
// under it inside its 60-pixel height. It asks for 150 x 60; an owner that fixes the width wins. It
// only shows: what the user types goes out through edited(), and the owner shows what the workbook
// then holds for the cell.
class CellEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int editorHeight = 60;

    CellEditor(SettingsField column, QWidget *parent = nullptr);

    SettingsField column() const { return _column; }

    // The editor starts anew at a place: the field holds the text, the cell's error shows.
    void remake(const QString &text, const std::optional<QString> &error);
    // The cell changed in the workbook. A field being typed in keeps its text, cursor and
    // selection; another takes the text where it differs.
    void showRecorded(const QString &text, const std::optional<QString> &error);

    QSize sizeHint() const override { return {150, editorHeight}; }

    QString text() const;
    QLineEdit *field() const;
    CellField &cellField() const { return *_controller; }
    std::optional<QString> errorText() const { return _errorText; }

Q_SIGNALS:
    // The user changed the text (typing, deleting, pasting, cutting) or pressed Enter.
    void edited(const QString &text);
    // The user left the field for another place in the window.
    void left();
    // The user pasted text of several cells (tabs between cells, line breaks between rows).
    void blockPasted(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Whether a change of the text goes out; every change does, but see BuildTeaType.
    virtual bool handsOnChange() const { return true; }

    CellField *_controller = nullptr;

private:
    // The height of the field over the room for the error text.
    int _fieldHeight() const;
    void _layOut();
    void _setErrorText(const std::optional<QString> &errorText);

    SettingsField _column;
    std::optional<QString> _errorText;
    // Under the field of a checked column, shown exactly while an error text is set; none for
    // the unchecked tea species.
    QLabel *_errorLabel = nullptr;
};
