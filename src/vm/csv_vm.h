#pragma once

#include "i18n/translate_enum.h"
#include "model/data_model.h"
#include "model/settings_rows.h"
#include "model/text_row.h"
#include "platform/long_work.h"
#include "vm/tea_list.h"
#include "vm/validity_registry.h"
#include "vm/view_model.h"
#include "vm/workbook_change.h"

#include <QMap>
#include <QStringList>

#include <optional>

class FileDialogs;
class TextFiles;

// The workbook: the one settings file being edited, its pending edits until the next export,
// and the validity registry of the checked cells. It owns every edit: the tables hand it what
// the user typed, and it checks, records, re-checks what depends on it and notifies once, with
// lastChange() saying what changed.
class CsvVm : public ViewModel {
    Q_OBJECT
public:
    // Row or tea position, then column key (or tea key), then the text typed.
    using PendingEdits = QMap<int, QMap<QString, QString>>;

    CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent = nullptr);

    const TextRow &headerRow() const { return _headerRow; }
    const TeaList &teas() const { return _teas; }
    const TextRow &titleRow() const { return _titleRow; }
    // The settings rows as the file holds them: an edit reaches them once it was exported.
    const SettingsRows &rows() const { return _rows; }
    const TextRow &footerRow() const { return _footerRow; }
    const PendingEdits &modifiedValues() const { return _modifiedValues; }
    const PendingEdits &modifiedTeas() const { return _modifiedTeas; }
    // The file last imported or exported, empty before either.
    const QString &filePath() const { return _filePath; }
    // Whether a file was imported: before that there is nothing to export.
    bool hasFile() const { return !_filePath.isEmpty(); }
    // Counts the imports; a widget built for an earlier one records nothing.
    quint64 importGeneration() const { return _importGeneration; }
    // What the latest notification covered.
    const WorkbookChange &lastChange() const { return _lastChange; }

    // Where reading and writing a file runs; by default at once, on the calling thread. The
    // workbook changes only on its own thread, in one step once the work is done.
    void setLongWork(LongWork *work) { _longWork = work ? work : &_inlineWork; }

    // Asks for a .csv file and imports it. False when the user cancelled the dialog or the
    // reading.
    bool importCsv();
    // Reads the file and loads it. A file that cannot be read or does not fit throws
    // UserFacingError, a cancelled reading WorkCancelled; either leaves the workbook as it was.
    // A load starts afresh: pending edits and stored check results are dropped. Notifies.
    void importFrom(const QString &path);
    // Asks where to save and exports there. False when the user cancelled.
    bool exportToCsv();
    // Writes the workbook with its pending edits to the path atomically; once written, the
    // edits are applied and no longer pending. A failed write throws UserFacingError, a
    // cancelled one WorkCancelled; either leaves the edits pending and the file as it was.
    // Notifies.
    void exportTo(const QString &path);

    // The one entry point of a settings-cell edit: checks the text, stores the result, records
    // the edit (a text equal to the stored one leaves none), checks the row's time fields again
    // when the soaking time or one of them changed, and notifies once. An edit from a widget
    // built for another import, or for a row that does not exist, records nothing.
    void editSettingsCell(int row, SettingsField field, const QString &text,
                          quint64 importGeneration);
    // The one entry point of a tea-cell commit. Records the text against what the cell holds
    // now: the same text changes nothing; the stored text removes the pending edit. An index
    // is checked to be an integer. True when what the tea holds changed; then it notifies.
    bool editTeaCell(int tea, TeaField field, const QString &text, quint64 importGeneration);

    // What a cell holds now: its pending text if it has one, else the stored text.
    QString settingsText(int row, SettingsField field) const;
    QString teaText(int tea, TeaField field) const;
    // The error text a cell shows now, none while it passes or was never checked.
    std::optional<QString> settingsError(int row, SettingsField field) const;
    std::optional<LocalizedText> teaError(int tea, TeaField field) const;

    void applyModifiedValues();
    void clearModifiedValues();
    // Record a pending edit as given, without a check or a notification.
    void markModified(int row, const QString &columnKey, const QString &text);
    void markModifiedTea(int tea, const QString &teaKey, const QString &text);
    bool hasPendingEdits() const { return !_modifiedValues.isEmpty() || !_modifiedTeas.isEmpty(); }
    // The pending text of one cell, if an edit is recorded for it.
    std::optional<QString> pendingValue(int row, const QString &columnKey) const;

    // Stores one cell's check result under its validity key ("index" for a tea's index) and
    // row, and notifies when it changed. A key that is checked nowhere, or a row that does not
    // exist, stores nothing.
    void setValidity(const QString &validityKey, int row, bool valid);
    // The stored result of one cell, none for a cell that does not exist or is not checked.
    std::optional<bool> validity(const QString &validityKey, int row) const;
    // True when no stored result is false.
    bool isAllValid() const { return _validity.allValid(); }
    // How many cells fail, and which fails after (or before) a cell, in file order, wrapping
    // round; from none, the first (or the last).
    qint64 failingCount() const { return _validity.failingCount(); }
    std::optional<CheckedCell> nextFailing(const std::optional<CheckedCell> &from,
                                           bool forward) const {
        return _validity.nextFailing(from, forward);
    }
    // What the last import found likely amiss in a file that loaded.
    const std::optional<LocalizedText> &importWarning() const { return _importWarning; }

    // Whether the time fields of the row, with the given text for the field named, fit within
    // the row's soaking time. Pending edits of the row count; a row outside rows fails.
    bool isRestTime1Valid(int row, const QString &text) const;
    bool isStirringTime1Valid(int row, const QString &text) const;
    bool isRestTime2Valid(int row, const QString &text) const;
    bool isStirringTime2Valid(int row, const QString &text) const;
    // The check of a settings cell with the given text; none for the unchecked tea species.
    std::optional<bool> checkSettingsText(int row, SettingsField field, const QString &text) const;

    // The text of the file as imported or last exported, pending edits not applied.
    QByteArray settingsFileText() const;
    // The text an export would write now: the pending edits applied.
    QByteArray exportText() const;

private:
    bool isWithinSoakingTime(int row, SettingsField edited, const QString &text) const;
    // Records the text as the cell's pending edit, or drops the edit where the text is the
    // stored one. True when what the cell holds changed.
    bool recordSettingsText(int row, SettingsField field, const QString &text);
    bool storeResult(int row, SettingsField field, bool valid);
    QList<TeaModel> teasWithEdits() const;
    void notify(WorkbookChange change);

    FileDialogs &_dialogs;
    TextFiles &_files;
    InlineWork _inlineWork;
    LongWork *_longWork = &_inlineWork;

    TextRow _headerRow;
    TeaList _teas;
    // The teas as the file holds them; the shared list takes renames at once.
    QList<TeaModel> _savedTeas;
    TextRow _titleRow;
    SettingsRows _rows;
    TextRow _footerRow;
    PendingEdits _modifiedValues;
    PendingEdits _modifiedTeas;
    ValidityRegistry _validity;
    QString _filePath;
    std::optional<LocalizedText> _importWarning;
    quint64 _importGeneration = 0;
    WorkbookChange _lastChange;
};
