#pragma once

#include "format/settings_layout.h"
#include "model/settings_field.h"
#include "rules/brewing_rules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

// What tells two versions of a settings file apart, part by part, as the `diff` command prints
// it: cells of the header, title and footer rows position by position; teas and settings rows
// aligned by a diff of their contents (merge/row_alignment's alignRows), so that a row inserted,
// deleted or moved is one entry and not a cascade of changed cells.

// The parts of a settings file, in file order.
enum class DiffPart : quint8 { Header, Teas, Title, Settings, Footer };

enum class DiffChange : quint8 {
    // A cell's text: a settings field, a tea's index or name, a cell of a text row.
    Changed,
    // A settings row or a tea that only the new file has; in a text row, a cell past the old
    // row's end.
    Inserted,
    // One only the old file has; in a text row, a cell past the new row's end.
    Deleted,
    // A settings row or a tea in both whose place breaks the old order: off the longest run of
    // them that keeps it. Its cells' changes follow as Changed entries.
    Moved,
};

struct SettingsDiffEntry {
    DiffPart part = DiffPart::Settings;
    DiffChange change = DiffChange::Changed;
    // Where it stands in each file, from 0 within its part: the settings row, the tea, or the
    // cell of a text row; -1 in the file that lacks it. A deleted row or tea has as its new
    // position that of the one now standing where it was (how many of the new file's stand
    // before it), so that every entry has a place in the new file's order.
    qint64 oldPosition = -1;
    qint64 newPosition = -1;
    // The cell of a Changed settings row (a SettingsField) or tea (a TeaField); -1 otherwise.
    int field = -1;
    // A changed cell's texts, or the one text of a text row's cell inserted or deleted.
    QString oldText;
    QString newText;
    // All texts of a tea deleted (oldRow) or inserted (newRow).
    QStringList oldRow;
    QStringList newRow;
    // A settings row deleted or inserted: its values by id, so that a sink shows them without
    // a text of each made first (oldRowTexts and newRowTexts make them).
    struct RowCells {
        const SettingsValues *values = nullptr;
        SettingsRows::RowIds ids{};
        QStringList texts() const;
    };
    RowCells rowCells;
    // The texts are the cells as the files write them, equal by value (an exact diff only).
    bool asWritten = false;
    // The fields of the new settings row that fail their rules (settingsFields()), for Changed,
    // Inserted and Moved settings entries: read from the new file's rowFailures.
    FieldMask newFailures = 0;

    // Whether a field of the new row is checked at all and fails its rule.
    static bool hasRule(SettingsField field) { return isChecked(field); }
    bool fails(SettingsField field) const { return (newFailures >> unsigned(field)) & 1U; }
    // All texts of a settings row or tea deleted, or inserted; none for other entries.
    QStringList oldRowTexts() const {
        return rowCells.values && change == DiffChange::Deleted ? rowCells.texts() : oldRow;
    }
    QStringList newRowTexts() const {
        return rowCells.values && change == DiffChange::Inserted ? rowCells.texts() : newRow;
    }
};

struct SettingsDiffOptions {
    // Cells compared as the files write them, not by value, so that 9.50 against 9.5 or a
    // quoted "85" against 85 is a change. Needs the files' bytes.
    bool exact = false;
};

// One side of a diff: the file read, and the bytes it was read from, which must outlive the
// diff; an exact diff reads the cells again from them.
struct SettingsDiffSide {
    const SettingsFile &file;
    QByteArrayView bytes;
};

using SettingsDiffSink = std::function<void(const SettingsDiffEntry &)>;

// Hands the sink each difference between the two files in the new file's order (the header,
// the teas, the title row, the settings rows with each deletion where the row stood, the
// footer), one at a time: none is kept once told. Equal files give no entry.
//
// Cost: the settings rows compare by their cells' texts, each file's values as they are (no
// table of both files' values): a hash per row (8 bytes), the rows' ids copied where a file was
// not read in one part (4 bytes a cell), and a few bytes a row of alignment. An exact diff also
// keeps every old row's offset (8 bytes a row, found on a second thread while the rows align)
// and reads every aligned row's cells again on both sides.
void diffSettingsFiles(const SettingsDiffSide &oldSide, const SettingsDiffSide &newSide,
                       const SettingsDiffOptions &options, const SettingsDiffSink &sink);
// The same by value alone; an exact diff needs the bytes, through the form above.
void diffSettingsFiles(const SettingsFile &oldFile, const SettingsFile &newFile,
                       const SettingsDiffOptions &options, const SettingsDiffSink &sink);

// Puts the old file's settings rows in the new file's table of values (the new file's texts
// first, the old file's others after). The diff is the same either way.
void shareValuesWith(SettingsFile &oldFile, const SettingsFile &newFile);

// Reads two files at once, the old on a thread of its own while the new is read here, without
// checking their values: the diff judges only the rows it shows. Throws the old file's finding
// first where both have one, as readSettingsFile does.
std::pair<SettingsFile, SettingsFile> readSettingsFilesAtOnce(const QByteArray &oldBytes,
                                                              const QByteArray &newBytes);
