#pragma once

#include "format/export_rewrites.h"
#include "format/spreadsheet_text.h"
#include "i18n/translate_enum.h"
#include "model/data_model.h"
#include "model/settings_rows.h"
#include "model/tea_list.h"
#include "model/text_row.h"
#include "model/view_model.h"
#include "platform/file_fingerprint.h"
#include "platform/long_work.h"
#include "workbook/cell_finder.h"
#include "workbook/validity_registry.h"
#include "workbook/workbook_change.h"
#include "workbook/workbook_tables.h"

#include <QMap>
#include <QStringList>
#include <QUndoStack>

#include <exception>
#include <optional>
#include <vector>

class FileDialogs;

// Thrown by an export that would replace the file it was read from, or last written to, after
// another program changed it: the user is to say what becomes of the other change first.
class TargetChangedOnDisk : public std::exception {
public:
    explicit TargetChangedOnDisk(QString path) : _path(std::move(path)) {}
    const QString &path() const { return _path; }
    const char *what() const noexcept override { return "the file changed on disk"; }

private:
    QString _path;
};

class OrderChanges;
class TextFiles;
class WorkbookStep;
struct JournalContent;
struct ReviewEntry;
struct SettingsFile;

// The workbook: the one settings file being edited, its pending edits until the next export,
// and the validity registry of the checked cells. It owns every edit and its history: the tables
// hand it what the user typed or asked for, and it checks, records, re-checks what depends on
// it and notifies once, with lastChange() saying what changed. Every change is a step of the
// history, to be taken back and done again.
//
// Rows and teas have identities that stay while others are inserted, removed or moved: pending
// edits are kept by identity, check results beside the order. Everything else speaks of
// positions, as the file will be written.
//
// The steps of its history change it through its tables (WorkbookTables), which only they see.
class CsvVm : public ViewModel, private WorkbookTables {
    Q_OBJECT
public:
    using RowId = SettingsRows::RowId;
    using TeaId = quint32;
    // Row or tea identity, then column key (or tea key), then the text typed. Before any row or
    // tea is inserted, removed or moved, an identity is the position.
    using PendingEdits = QMap<quint32, QMap<QString, QString>>;

    CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent = nullptr);

    const TextRow &headerRow() const { return _headerRow; }
    const TeaList &teas() const { return _teas; }
    const TextRow &titleRow() const { return _titleRow; }
    // The settings rows as the file holds them, in their order now: an edit reaches them once it
    // was exported.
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
    // What the latest notification covered; listeners take it from changed(const
    // WorkbookChange &).
    const WorkbookChange &lastChange() const { return _lastChange; }

    // Where reading and writing a file runs; by default at once, on the calling thread. The
    // workbook changes only on its own thread, in one step once the work is done.
    void setLongWork(LongWork *work) { _longWork = work ? work : &_inlineWork; }
    // Whether a file is being read or written: the window keeps running meanwhile, and nothing
    // is to start another.
    bool isBusy() const { return _busy > 0; }

    // Asks for a .csv file and imports it. False when the user cancelled the dialog or the
    // reading.
    bool importCsv();
    // Reads the file and loads it. A file that cannot be read or does not fit throws
    // UserFacingError, a cancelled reading WorkCancelled; either leaves the workbook as it was.
    // A load starts afresh: pending edits and stored check results are dropped. Notifies.
    // Read FromSpreadsheet, the file is read as spreadsheets and data tools write it
    // (inDialectForm); reading it again later (a change on disk, a merge) reads it the same way.
    // A strict reading that such a reading would mend throws SpreadsheetShapeRefused.
    void importFrom(const QString &path, FileReading reading = FileReading::Strict);
    // How the file was last imported, and what reading it as a spreadsheet wrote it mended.
    struct ReadingUsed {
        FileReading reading = FileReading::Strict;
        SpreadsheetShapes shapes;
    };
    const ReadingUsed &readingUsed() const { return _readingUsed; }
    // Asks where to save and exports there. False when the user cancelled.
    bool exportToCsv();
    // Whether an export may replace the file it was read from after another program changed it.
    enum class Replace { UnlessChanged, Always };
    // Writes the workbook with its pending edits to the path atomically; once written, the
    // edits are applied and no longer pending. A failed write throws UserFacingError, a
    // cancelled one WorkCancelled; either leaves the edits pending and the file as it was.
    // Right before the new file takes the place of the one it was read from or last written to,
    // that file is compared with what it held then: changed since, and the change not answered
    // (see acceptDiskVersion), the export throws TargetChangedOnDisk unless told to replace it
    // always, and writes nothing. Notifies.
    void exportTo(const QString &path, Replace replace = Replace::UnlessChanged);
    // The folder the dialogs start in: that of the file last imported or exported, else the
    // working directory.
    QString dialogFolder() const;
    // The save dialog's answer, with .csv added to a name typed without an extension.
    std::optional<QString> askSavePath(const QString &proposedName, const QString &folder);

    // What the file held when it was last read or written, or when its change on disk was
    // last answered.
    const FileFingerprint &diskFingerprint() const { return _diskFingerprint; }
    // Whether the file still holds that; reads it when its size is the same.
    DiskChange diskChange() const;
    // The user keeps the workbook as it stands over what another program wrote: an export no
    // longer asks about that change, and the file is otherwise as it was when last read.
    void acceptDiskVersion();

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
    // What a cell held in the file as last read or written, where it holds something else now.
    std::optional<QString> settingsChangedFrom(int row, SettingsField field) const;
    std::optional<QString> teaChangedFrom(int tea, TeaField field) const;
    // Whether a row or tea came in after the file was last read or written.
    bool isNewRow(int row) const;
    bool isNewTea(int tea) const;
    // The error text a cell shows now, none while it passes or was never checked.
    std::optional<QString> settingsError(int row, SettingsField field) const;
    std::optional<LocalizedText> teaError(int tea, TeaField field) const;

    void applyModifiedValues();
    void clearModifiedValues();
    // Record a pending edit as given, without a check, a step or a notification; a row or tea
    // that does not exist takes none.
    void markModified(int row, const QString &columnKey, const QString &text);
    void markModifiedTea(int tea, const QString &teaKey, const QString &text);
    // Whether cells hold texts that differ from the file as last read or written.
    bool hasPendingEdits() const { return !_modifiedValues.isEmpty() || !_modifiedTeas.isEmpty(); }
    // Whether the workbook is modified: its history is away from the point of the last import or
    // export (rows inserted, removed or moved count so), or cells are pending.
    bool isModified() const { return !_history.isClean() || hasPendingEdits(); }

    // The history of every change since the import; an export marks its clean point.
    QUndoStack &history() { return _history; }
    void undo();
    void redo();
    // The user left the cell being typed in: the next keystrokes are a step of their own.
    void closeTypingStep() { ++_typingStep; }
    // Takes back what was typed into the cell since it was entered, as Undo would take back its
    // steps (they stay to be done again): the text, the pending edit and the check go back to
    // what they were. False where nothing typed since is the latest step.
    bool takeBackSettingsTyping(int row, SettingsField field);
    bool takeBackTeaTyping(int tea, TeaField field);
    // What the next Undo and Redo would take back or do again, for their menu items.
    std::optional<LocalizedText> undoLabel() const;
    std::optional<LocalizedText> redoLabel() const;

    // Fills the cells from the one given to the right and down with rows of texts, as one step;
    // gives how many texts fell outside the grid.
    int pasteSettings(int row, SettingsField field, const QList<QStringList> &texts);
    int pasteTeas(int tea, TeaField field, const QList<QStringList> &texts);
    // Find and replace (see CellFinder), each one step, none when nothing changes; the cells are
    // edited as a paste edits them. Replaces every occurrence of the text in the cell with
    // `with`; true when the cell changed.
    bool replaceInCell(const FoundCell &cell, const QString &text, const QString &with,
                       Qt::CaseSensitivity sensitivity);
    // Replaces in every matching cell of the scope; gives how many cells changed.
    qint64 replaceAll(const QString &text, const QString &with, Qt::CaseSensitivity sensitivity,
                      FindScope scope = {});
    // The same for a pattern: whole cells, regular expressions (see FindPattern::replaced).
    bool replaceInCell(const FoundCell &cell, const FindPattern &pattern, const QString &with);
    qint64 replaceAll(const FindPattern &pattern, const QString &with, FindScope scope = {});

    // Structural changes, each one step. Rows and teas are given as a first position and a
    // count; a refusal says why in both languages, and changes nothing.
    // An empty row above the row given; its checked cells fail until they are filled.
    void insertRow(int row);
    // Copies of the rows below them (or above), with their texts and results.
    void duplicateRows(int first, int count, bool above = false);
    void removeRows(int first, int count);
    // Up (-1) or down (+1) by one; at the start or the end nothing moves.
    void moveRows(int first, int count, int step);
    // The field's text of the first row into the same field of the others.
    void fillDown(int first, int count, SettingsField field);
    // The rows put in order by the field's text as it stands (see CellOrderKey), rows that
    // stand together keeping their order, as one step; none where the order stays.
    void sortRows(int first, int count, SettingsField field, bool descending);
    // Rows of texts, field by field, inserted as new rows above the row given.
    void insertRowTexts(int row, const QList<QStringList> &texts);
    // A tea above the one given: its index one more than the largest, its name empty.
    void insertTea(int tea);
    void duplicateTeas(int first, int count, bool above = false);
    std::optional<LocalizedText> removeTeas(int first, int count);
    void moveTeas(int first, int count, int step);
    int teaCount() const { return int(_teaOrder.size()); }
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
    // What an export would write otherwise than the file as last read, though nobody edited it;
    // nothing once the workbook was exported, since the file on disk is then what was written.
    const ExportRewrites &rewrites() const { return _rewrites; }

    // What a merge did: the changes it took from the file on disk, and the cells where both
    // changed, which keep the workbook's text.
    struct MergeSummary {
        qint64 taken = 0;
        qint64 conflicts = 0;
    };
    // Reads the file as another program left it and merges it cell by cell with the workbook,
    // as one step: the file as last read or written is the base, the workbook with its edits
    // and rows inserted, deleted and moved is one side, the file now the other. A change of
    // one side alone is taken; where both changed a cell differently the workbook's text stays
    // and the file's is kept beside it (conflictWith). From then on the file now is the one
    // last read, and what the workbook holds otherwise is pending; every value is checked
    // again. A file that cannot be read or does not fit throws as an import does and changes
    // nothing. Notifies as a reload.
    MergeSummary mergeFrom(const QString &path);
    // What the workbook holds beyond its file, as a recovery journal keeps it: against the file
    // as last read or written, rows and teas by position.
    JournalContent journalContent() const;
    // Imports the file and puts a journal's changes back on it, as one step, pending as if
    // typed: merged three ways where the file changed since the journal was written, with the
    // copy of the file it was written against as the base (without one, the file now stands in
    // for it). Throws as an import does.
    MergeSummary restoreFrom(const QString &path, const JournalContent &journal,
                             const std::optional<QString> &baseCopy);
    // For a journal whose file is gone: asks the save dialog for a new file (proposed where the
    // old one was, under its name), writes the copy of the file the edits were made to there and
    // restores the journal onto it. None when the dialog was cancelled; throws as an import or
    // a write does.
    std::optional<MergeSummary> restoreIntoNewFile(const JournalContent &journal,
                                                   const QString &baseCopy);

    // Cells where a merge kept the workbook's text over the file's: identity, key, the file's.
    const PendingEdits &conflicts() const { return _conflicts; }
    // The other program's text of a cell where a merge kept the workbook's.
    std::optional<QString> settingsConflictWith(int row, SettingsField field) const;
    std::optional<QString> teaConflictWith(int tea, TeaField field) const;

    // Takes one change of a review back, as one step: a changed cell back to its stored text,
    // an inserted row or tea out, a deleted one back where it stood among the file's rows, a
    // moved one back to its place. A change that is no longer there, and any other line, changes
    // nothing.
    void revert(const ReviewEntry &entry);
    // Back to the file as last read or written, as one step: no pending edit, and the rows and
    // teas it holds in its order. The history's clean point moves to it.
    void revertAll();

    // Whether the time fields of the row, with the given text for the field named, fit within
    // the row's soaking time. Pending edits of the row count; a row outside rows fails.
    bool isRestTime1Valid(int row, const QString &text) const;
    bool isStirringTime1Valid(int row, const QString &text) const;
    bool isRestTime2Valid(int row, const QString &text) const;
    bool isStirringTime2Valid(int row, const QString &text) const;
    // The check of a settings cell with the given text; none for the unchecked tea species.
    std::optional<bool> checkSettingsText(int row, SettingsField field, const QString &text) const;

    // The identities behind the positions, for the review: each tea as the file holds it, by
    // identity, the orders now and as last read or written, and how they differ.
    const QList<TeaModel> &savedTeas() const { return _savedTeas; }
    const std::vector<TeaId> &teaOrder() const { return _teaOrder; }
    const std::vector<TeaId> &savedTeaOrder() const { return _savedTeaOrder; }
    // Whether the rows were last written in another order than the file was read in.
    bool hasSavedRowOrder() const { return _savedRowOrder.has_value(); }
    std::vector<RowId> savedRowOrder() const;
    OrderChanges rowChanges() const;
    OrderChanges teaChanges() const;
    // Every check result, by position.
    const ValidityRegistry &validityRegistry() const { return _validity; }

    // The text of the file as imported or last exported, pending edits not applied.
    QByteArray settingsFileText() const;
    // The text an export would write now: the pending edits applied.
    QByteArray exportText() const;

Q_SIGNALS:
    // Every notification, with what it covered, right before the bare changed() of a view-model.
    // It hides ViewModel::changed in this class: &CsvVm::changed names this one, and a slot
    // that takes no argument still connects to it, so the overload is meant.
    void changed(const WorkbookChange &change); // clazy:exclude=overloaded-signal

private:
    // What the steps of the history do (see WorkbookTables), each notifying once.
    void applySettingsText(RowId id, SettingsField field, const QString &text, bool reveal,
                           int &where) override;
    void applyTeaText(TeaId id, TeaField field, const QString &text, bool reveal,
                      int &where) override;
    void putRows(int row, const HeldRows &rows, bool reveal) override;
    HeldRows takeRows(int row, int count, bool reveal) override;
    void shiftRows(int first, int count, int to, bool reveal) override;
    void arrangeRows(int first, const std::vector<int> &from) override;
    void putTeas(int tea, const HeldTeas &teas, bool reveal) override;
    HeldTeas takeTeas(int tea, int count, bool reveal) override;
    void shiftTeas(int first, int count, int to, bool reveal) override;
    void swapEdits(WorkbookEdits &edits) override;
    void swapVersion(WorkbookVersion &version) override;
    // The base, the workbook's side and the file now of a merge, and the version it makes: the
    // file now as the one last read, the rest pending. Takes the file's parts.
    struct MergeSides;
    // The teas of journalContent.
    void journalTeas(JournalContent &journal) const;
    WorkbookVersion mergedVersion(MergeSides &sides, SettingsFile &theirs, MergeSummary &summary,
                                  bool &sameAsFile) const;
    // The base and the workbook's side as rows of ids.
    void addWorkbookRows(MergeSides &sides, const std::vector<quint32> &storedIds) const;
    // The same merge where the workbook holds the file's rows in its order and the file now has
    // as many rows, changed in cells only: none where it does not.
    std::optional<WorkbookVersion> mergedRowForRow(MergeSides &sides,
                                                   const std::vector<quint32> &storedIds,
                                                   SettingsFile &theirs, MergeSummary &summary,
                                                   bool &sameAsFile) const;
    // The teas as they stand, into the one shared list.
    void refreshTeas();
    std::optional<int> teaPosition(TeaId id) const;
    // The failing fields of a row with these texts, by the rules its file is read with.
    static FieldMask checkTexts(const DataModel &row);
    void pushCellEdit(int row, SettingsField field, const QString &text, int step);
    // A cell edit as part of a step of several, done when that step is pushed.
    void addCellEdit(int row, SettingsField field, const QString &text, WorkbookStep *parent);
    void addCellEdit(int tea, TeaField field, const QString &text, WorkbookStep *parent);
    // A paste into either table: rows of texts from the cell given to the right and down, as one
    // step; gives how many fell outside its `count` rows and `fieldCount` fields.
    template <typename Field>
    int pasteCells(int first, Field field, const QList<QStringList> &texts, int count,
                   int fieldCount);
    // The cell's text with the text replaced, as part of a step; true when it changes.
    bool addReplacement(const FoundCell &cell, const FindPattern &pattern, const QString &with,
                        WorkbookStep *parent);
    void pushSteps(WorkbookStep *step);
    // Runs a change of the history and then tells what it changed, once.
    template <typename Step> void inStep(Step step);
    // With isClean, the step leaves the workbook as its file holds it.
    void pushStep(QUndoCommand *step, bool isClean = false);

    // Whether the row passes the rule with the edited field holding the text.
    bool passesWith(int row, const BrewingRule &rule, SettingsField edited,
                    const QString &text) const;
    // The order of the rows now.
    std::vector<RowId> rowOrderNow() const;
    // Where a row or tea stands now, looked for only when it is not at the position given; -1
    // for one out of the order.
    int positionOfRow(RowId id, int hint) const;
    int positionOfTea(TeaId id, int hint) const;
    // What revert does for a cell, and for a row or tea that came, went or moved.
    void revertCell(const ReviewEntry &entry);
    template <typename Table> void revertPlace(const ReviewEntry &entry);
    // The texts of a row, its pending edits applied.
    DataModel rowWithEdits(RowId id) const;
    // Records the text as the cell's pending edit, or drops the edit where the text is the
    // stored one. True when what the cell holds changed.
    bool recordSettingsText(int row, SettingsField field, const QString &text);
    bool storeResult(int row, SettingsField field, bool valid);
    QList<TeaModel> teasWithEdits() const;
    void notify(WorkbookChange change);
    // Emits the change now.
    void tell(const WorkbookChange &change);

    FileDialogs &_dialogs;
    TextFiles &_files;
    InlineWork _inlineWork;
    LongWork *_longWork = &_inlineWork;
    int _busy = 0;
    // Reads and checks a whole file as an import does, as part of a long work.
    // Read as the file was last imported, or as `used` asks, which is told what that mended.
    SettingsFile readFile(const QString &path, FileFingerprint *fingerprint, WorkProgress &progress,
                          ReadingUsed *used = nullptr) const;
    // Runs a reading or writing as the long work, counted as busy meanwhile.
    void runLong(const QString &path, const std::function<void(WorkProgress &)> &work);

    TextRow _headerRow;
    // The teas as they stand now, pending edits applied, in order: the one list the tea-name
    // store reads too.
    TeaList _teas;
    // Each tea as the file holds it, by identity, and the order of the identities.
    QList<TeaModel> _savedTeas;
    std::vector<TeaId> _teaOrder;
    TextRow _titleRow;
    SettingsRows _rows;
    TextRow _footerRow;
    PendingEdits _modifiedValues;
    PendingEdits _modifiedTeas;
    // Cells a merge kept the workbook's text in over the file's: identity, key, the file's text.
    PendingEdits _conflicts;
    PendingEdits _teaConflicts;
    ValidityRegistry _validity;
    QString _filePath;
    FileFingerprint _diskFingerprint;
    std::optional<LocalizedText> _importWarning;
    ReadingUsed _readingUsed;
    ExportRewrites _rewrites;
    // The orders of the file as last read or written: of the rows none while it is the order
    // the file was read in.
    std::optional<std::vector<RowId>> _savedRowOrder;
    std::vector<TeaId> _savedTeaOrder;
    quint64 _importGeneration = 0;
    // The rows and teas known when the file was last read or written; later ones are new.
    qsizetype _fileRowCount = 0;
    qsizetype _fileTeaCount = 0;
    // Of those, in order, the ones the file does not hold: made, then taken back or deleted
    // before it was written. They are new again when a redo brings them back.
    std::vector<RowId> _unwrittenRows;
    std::vector<TeaId> _unwrittenTeas;
    WorkbookChange _lastChange;
    QUndoStack _history;
    // Keystrokes in one cell merge into one step until the cell is left.
    int _typingStep = 0;
    int _stepDepth = 0;
    std::optional<WorkbookChange> _heldChange;
};
