#pragma once

#include "i18n/translate_enum.h"
#include "merge/settings_diff.h"

#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The diff's entries as `teabrew diff` prints them, written as they come so that no list of
// them is kept: text lines or one JSON document, in a chosen display language.
//
// Places are the files' own: settings row 0 is file row 5, a tea is counted from 1 (its column),
// a text row's cell from 1. Values are shown escaped, so that one change is one line: control
// characters as \n, \r, \t or \xNN, a text cell in quotes with \" and \\ inside.
class DiffOutput {
public:
    virtual ~DiffOutput() = default;
    virtual void write(const SettingsDiffEntry &entry) = 0;
    // Ends the output; the JSON document's closing bracket.
    virtual void finish() = 0;
    // How many entries were written: none for equal files.
    qint64 entries() const { return _entries; }

protected:
    qint64 _entries = 0;
};

// "--- OLD" and "+++ NEW" before the first entry (nothing for equal files), then one line an
// entry: "row 7 (Water temperature): 90 -> 200, fails 80-99".
class DiffTextOutput : public DiffOutput {
public:
    DiffTextOutput(FILE *out, TranslateEnum language, QString oldName, QString newName);
    void write(const SettingsDiffEntry &entry) override;
    void finish() override;

private:
    // A settings row deleted or inserted, written from its values' bytes where the label
    // table's line for it has the expected shape; false where it must be made as text.
    bool writeRowLine(const SettingsDiffEntry &entry);
    const std::string &failuresText(FieldMask failing);

    FILE *_out;
    TranslateEnum _language;
    QString _oldName;
    QString _newName;
    // The lines of a row inserted and deleted cut where their numbers and cells go (row, cells;
    // row, old row, cells); empty where the shape is not found.
    std::vector<std::string> _insertedShape;
    std::vector<std::string> _deletedShape;
    // "; fails: ..." for each mask of failing fields, made when first needed.
    std::vector<std::optional<std::string>> _failures;
    std::string _line;
};

// One JSON array of change objects, an entry each with every field of it (diffJson).
class DiffJsonOutput : public DiffOutput {
public:
    DiffJsonOutput(FILE *out, TranslateEnum language);
    void write(const SettingsDiffEntry &entry) override;
    void finish() override;

private:
    FILE *_out;
    TranslateEnum _language;
};

// The line an entry is shown as, without its line end.
QString diffLine(const SettingsDiffEntry &entry, TranslateEnum language);

// An entry as JSON: "part", "change", "oldPosition" and "newPosition" (from 0 within the part,
// null where none), "oldFileRow" and "newFileRow" (the file's row of a settings row, from 1),
// "field" (the column key, "index" or "name") and "fieldName", "oldText", "newText", "oldRow",
// "newRow", "asWritten", "rule" ({"kind", "low", "high", "passes"}, for a changed settings cell
// that has one), "failing" (the new row's failing column keys) and "message", the text line.
QJsonObject diffJson(const SettingsDiffEntry &entry, TranslateEnum language);
