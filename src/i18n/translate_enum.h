#pragma once

#include <QHash>
#include <QString>

// The display language. Chinese comes first and is where every run starts.
enum class TranslateEnum { zh = 0, en = 1 };

// "TranslateEnum.zh" or "TranslateEnum.en".
QString toString(TranslateEnum language);

// A text in both display languages, for messages made before anyone knows which one is shown.
struct LocalizedText {
    QString zh;
    QString en;

    const QString &in(TranslateEnum language) const {
        return language == TranslateEnum::zh ? zh : en;
    }
};

// The label tables: one entry per language, Chinese first, read at the language's position.
class TranslateExtension {
public:
    explicit TranslateExtension(TranslateEnum language) : _language(language) {}

    QString import() const;
    // "export" is a C++ keyword, hence the trailing underscore.
    QString export_() const;
    QString name() const;
    QString indexName() const;
    // From a Chinese column title as written in the file to the title to show.
    const QHash<QString, QString> &zhToEn() const;

    // The editor's own messages.
    static LocalizedText importFailed();
    static LocalizedText exportFailed();
    static LocalizedText ok();
    static LocalizedText discard();
    static LocalizedText cancel();
    static LocalizedText discardBeforeImport();
    static LocalizedText discardBeforeClose();
    static LocalizedText noPage();
    // The alert that refuses an export while a value fails: fixed Chinese texts, the same in
    // both display languages.
    static LocalizedText exportRefusedTitle();
    static LocalizedText exportRefusedContent();
    static LocalizedText exportRefusedButton();
    // The error text under a failing settings field, by its validity key: a fixed Chinese text,
    // the same in both display languages. The four times share the soaking-time budget's.
    static QString fieldErrorText(const QString &validityKey);
    // Under a tea index that does not read as an integer.
    static LocalizedText notWholeNumber();
    // The status line: how many values fail and where the first is; where a file was written.
    static LocalizedText valuesFail(qint64 count, int row, int cell, const LocalizedText &title);
    static LocalizedText exportedTo(const QString &path);
    static LocalizedText previousFailing();
    static LocalizedText undoLabel();
    static LocalizedText redoLabel();
    static LocalizedText nextFailingLabel();
    static LocalizedText previousFailingLabel();
    static LocalizedText closeLabel();
    static LocalizedText shortcutsTitle();
    static LocalizedText onlyOneCsvFile();
    static LocalizedText onlyCsvFiles();
    // Export with no file imported: nothing is written.
    static LocalizedText nothingToExport();
    // The steps of the history, by what they did.
    static LocalizedText cellEditStep();
    static LocalizedText pasteStep();
    static LocalizedText insertRowsStep(int rows);
    static LocalizedText duplicateRowsStep(int rows);
    static LocalizedText removeRowsStep(int rows);
    static LocalizedText moveRowsStep(int rows);
    static LocalizedText fillDownStep(int rows);
    static LocalizedText insertTeasStep(int teas);
    static LocalizedText duplicateTeasStep(int teas);
    static LocalizedText removeTeasStep(int teas);
    static LocalizedText moveTeasStep(int teas);
    // Deleting every tea is refused: the file could not be read again.
    static LocalizedText lastTeaStays();
    // What the keys and the cells' menu do to rows and teas.
    static LocalizedText selectRowAction();
    static LocalizedText extendSelectionAction();
    static LocalizedText insertAboveAction();
    static LocalizedText deleteRowsAction();
    static LocalizedText duplicateBelowAction();
    static LocalizedText duplicateAboveAction();
    static LocalizedText moveUpAction();
    static LocalizedText moveDownAction();
    static LocalizedText fillDownAction();
    static LocalizedText copyRowsAction();
    static LocalizedText cutRowsAction();
    static LocalizedText insertCopiedAboveAction();
    // Said of a selected row to assistive technology, and shown beside it.
    static LocalizedText selectedRow();
    static LocalizedText rowsCopied(int rows);
    // The items of a cell's own menu.
    static LocalizedText menuUndo();
    static LocalizedText menuRedo();
    static LocalizedText menuCut();
    static LocalizedText menuCopy();
    static LocalizedText menuPaste();
    static LocalizedText menuSelectAll();
    static LocalizedText switchLanguage();
    // A toolbar button's tooltip: what it does and the key that does the same.
    static LocalizedText keyTip(const LocalizedText &label, const QString &keys);
    // Saving: in place (Ctrl+S) and to a place asked for (Export, Ctrl+Shift+S).
    static LocalizedText saveInPlaceLabel();
    static LocalizedText exportAsLabel();
    // The find bar's options, a pattern that does not compile, and the rows selected.
    static LocalizedText findWholeCell();
    static LocalizedText findRegularExpression();
    static LocalizedText findInSelectedRows();
    static LocalizedText badPattern(const QString &reason);
    static LocalizedText rowsSelected(qint64 rows);
    // Sorting rows by a column, and its step.
    static LocalizedText sortAscending();
    static LocalizedText sortDescending();
    static LocalizedText sortRowsStep(qint64 rows);
    static LocalizedText cellMenuLabel();
    // The filter bar: what it shows, and how many rows it shows.
    static LocalizedText filterBarLabel();
    static LocalizedText filterFailing();
    static LocalizedText filterChanged();
    static LocalizedText filterFound();
    static LocalizedText filterColumnEquals();
    static LocalizedText filterColumnBetween();
    static LocalizedText filterValue();
    static LocalizedText filterUpTo();
    static LocalizedText filterApply();
    static LocalizedText filterShowAll();
    static LocalizedText showingRows(qint64 shown, qint64 total);
    // A settings row's time budget: the four times against the soaking time, in seconds.
    static LocalizedText budgetUse(const QString &used, const QString &soaking);
    static LocalizedText budgetUnknown();
    static LocalizedText budgetName();
    // The keys of a cell, for the shortcut list.
    static LocalizedText commitDownLabel();
    static LocalizedText commitUpLabel();
    static LocalizedText takeBackTypingLabel();
    static LocalizedText working();
    static LocalizedText pasteLeftOut(int texts);
    // A column title of the file as the grid shows it in each language, on one line.
    static LocalizedText columnTitle(const QString &fileTitle);
    // The tea table's column titles in both languages.
    static LocalizedText indexTitle();
    static LocalizedText nameTitle();
    // A cell's name for assistive technology: its row and cell in the file, and its column.
    static LocalizedText cellName(int row, int cell, const LocalizedText &column);
    // A row of the file by its number, counted from 1: "第 16 列" / "Row 16".
    static LocalizedText rowName(int row);
    // The settings grid's name to a screen reader.
    static LocalizedText settingsTableName();
    static LocalizedText nextFailing();
    // Marks in the tables, for assistive technology and beside a row.
    static LocalizedText changedWas(const QString &before);
    static LocalizedText newRow();
    static LocalizedText findMatch();
    static LocalizedText allValuesPass();
    static LocalizedText wrappedToFirstFailing();
    static LocalizedText wrappedToLastFailing();
    // Going to a row by its number.
    static LocalizedText goToRow();
    static LocalizedText goToRowPrompt(int first, int last);
    static LocalizedText noSuchRow(const QString &typed, int first, int last);
    // The review of changes, where it is opened from.
    static LocalizedText reviewChanges();
    static LocalizedText reviewChoice();
    static LocalizedText changesTab(qint64 entries);
    static LocalizedText failingTab(qint64 entries);
    static LocalizedText revertChange();
    static LocalizedText revertAllChanges();
    static LocalizedText matchCount(qint64 count);
    static LocalizedText replaceBarLabel();
    static LocalizedText nextMatchLabel();
    static LocalizedText previousMatchLabel();
    static LocalizedText closeBar();

    // Why a file could not be imported or written; rows and cells count from 1.
    static LocalizedText cannotRead(const QString &path, const QString &reason);
    static LocalizedText cannotWrite(const QString &path, const QString &reason);
    static LocalizedText cannotWrite(const QString &path, const LocalizedText &reason);
    // The system's reason for a failure by its error number ("No space left on device"), in
    // Chinese too where the table has it; the system's own English text elsewhere.
    static LocalizedText systemReason(int error);
    static LocalizedText cannotWriteStandardOutput(const LocalizedText &reason);
    static LocalizedText notUtf8();
    static LocalizedText tooFewRows(int rows);
    // Files as spreadsheets and data tools write them: the causes of refusals that reading
    // them so avoids, the way to it on the command line, the editor's question and choice,
    // what the reading mended, and the option's help.
    static LocalizedText tooFewRowsLfLineEnds(int rows);
    static LocalizedText rowPadded(int row, qint64 cells);
    static LocalizedText teaIndexInQuotes(int row, int cell);
    static LocalizedText lastRowLeftOut(int row);
    static LocalizedText readsFromSpreadsheet(const LocalizedText &refusal);
    static LocalizedText fromSpreadsheetWay();
    static LocalizedText paddedRowsQuestion();
    static LocalizedText lfRowEndsQuestion();
    static LocalizedText quotedIndexesQuestion();
    static LocalizedText lastRowQuestion();
    static LocalizedText readItChoice();
    static LocalizedText readFromSpreadsheet(qint64 lfRows, qint64 paddingCells, qint64 paddedRows,
                                             qint64 quotedIndexes, bool lastRowRestored);
    static LocalizedText fromSpreadsheetOption();
    static LocalizedText noteLabel();
    static LocalizedText numberInTextRow(int row, int cell);
    static LocalizedText notInteger(int row, int cell);
    static LocalizedText nameRowTooShort(int nameCells, int teas);
    static LocalizedText numberAtTeaName(int row, int cell);
    static LocalizedText settingsRowTooShort(int row, int cells);
    static LocalizedText unclosedQuote(int row, int cell);
    static LocalizedText mergeConflict(int row, qint64 line, const QString &marker);
    // The command line's texts.
    static LocalizedText commandLineUsage();
    static LocalizedText fieldFails(const QString &validityKey, const QString &value);
    static LocalizedText warningLabel();
    static LocalizedText unknownCommand(const QString &argument);
    static LocalizedText unknownCommandName(const QString &word);
    static LocalizedText baselineCountsAsEmpty(const LocalizedText &finding);
    static LocalizedText cannotStartWithTwoFiles();
    // "Row 5, cell 1 (Water temperature)", where a finding is.
    static LocalizedText findingPlace(int row, int cell, const LocalizedText &column);
    // Each command's synopsis ("teabrew check [options] FILE..."), its help and its options.
    static LocalizedText checkSynopsis();
    static LocalizedText checkDescription();
    static LocalizedText normalizeSynopsis();
    static LocalizedText normalizeDescription();
    static LocalizedText diffSynopsis();
    static LocalizedText diffDescription();
    static LocalizedText mergeSynopsis();
    static LocalizedText mergeDescription();
    static LocalizedText mergeGitOption();
    // A conflict of `teabrew merge`: "conflict: ours X, theirs Y, base Z", and those of rows.
    static LocalizedText mergeCellConflict(const QString &ours, const QString &theirs,
                                           const QString &base);
    static LocalizedText mergeEditedRowDeleted();
    static LocalizedText mergeDeletedRowEdited();
    static LocalizedText showSynopsis();
    static LocalizedText showDescription();
    static LocalizedText languageOption();
    static LocalizedText helpOption();
    static LocalizedText checkFormatOption();
    static LocalizedText diffFormatOption();
    static LocalizedText baselineOption();
    static LocalizedText outputOption();
    static LocalizedText normalizeCheckOption();
    static LocalizedText inPlaceOption();
    static LocalizedText exactOption();
    static LocalizedText gitOption();
    static LocalizedText unknownValue(const QString &option, const QString &value);
    static LocalizedText wrongArgumentCount(const QString &command);
    static LocalizedText optionsExclude(const QString &first, const QString &second);
    static LocalizedText wouldBeRewritten(qint64 line);
    static LocalizedText usageLabel();
    // The place of one cell in `teabrew show`'s lines: "row 1 · cell 2", "row 2 · cell 1 (Index)",
    // "row 7 · Water temperature".
    static LocalizedText showTextCell(int row, int cell);
    static LocalizedText showTeaCell(int row, int cell, const LocalizedText &column);
    static LocalizedText showSettingsCell(int row, const LocalizedText &column);
    static LocalizedText seeCommandHelp(const QString &command);
    static LocalizedText unclosedQuoteWarning(int row, int cell);
    static LocalizedText loneQuoteAfterLastRow(int row);
    static LocalizedText ownerNotKept();
    // Find and replace.
    // The steps of the history.
    static LocalizedText replaceStep();
    static LocalizedText replaceAllStep();
    // The status line: which match is shown among how many, that nothing matches, how many
    // cells a replace changed.
    static LocalizedText matchOrdinal(qint64 ordinal, qint64 count);
    // Where the match shown is, and which of how many it is: "Row 7 · Water temperature, 3 of 12
    // matches".
    static LocalizedText placedMatch(const LocalizedText &place, const LocalizedText &ordinal);
    // What an undo took back and a redo did again, by the step's name.
    static LocalizedText undoneStep(const LocalizedText &step);
    static LocalizedText redoneStep(const LocalizedText &step);
    static LocalizedText noMatchFor(const QString &text);
    static LocalizedText cellsReplaced(qint64 cells);
    // The find bar.
    static LocalizedText findLabel();
    static LocalizedText replaceWithLabel();
    static LocalizedText findNextLabel();
    static LocalizedText findPreviousLabel();
    static LocalizedText replaceLabel();
    static LocalizedText replaceAllLabel();
    static LocalizedText matchCaseLabel();
    static LocalizedText allColumnsLabel();

    // The review of changes.
    // Where a line of the review stands: a settings cell by its file row and column, a tea cell
    // by its file row, cell and column, a row of text by its file row.
    static LocalizedText reviewSettingsCell(int row, const LocalizedText &column);
    static LocalizedText reviewTeaCell(int row, int cell, const LocalizedText &column);
    static LocalizedText reviewRow(int row);
    // What stands there: a text changed, one that fails, one written otherwise than the file
    // has it.
    static LocalizedText reviewChanged(const LocalizedText &where, const LocalizedText &before,
                                       const LocalizedText &after);
    static LocalizedText reviewFails();
    static LocalizedText reviewFailing(const LocalizedText &where, const LocalizedText &text);
    static LocalizedText reviewRewritten(const LocalizedText &where, const LocalizedText &before,
                                         const LocalizedText &after);
    // An empty text, which would show as nothing.
    static LocalizedText reviewEmptyText();
    // Rows and teas inserted, deleted or moved, by where they stand now and stood in the file.
    static LocalizedText reviewRowInserted(int row);
    static LocalizedText reviewRowDeleted(int row);
    static LocalizedText reviewRowMoved(int row, int was);
    static LocalizedText reviewTeaInserted(int tea);
    static LocalizedText reviewTeaDeleted(int tea);
    static LocalizedText reviewTeaMoved(int tea, int was);
    static LocalizedText reviewCellsDropped(int row, const QString &cells);
    static LocalizedText reviewByteOrderMarkDropped();
    static LocalizedText reviewFinalLineEndDropped();
    static LocalizedText reviewLfRowEnds(qint64 rows);
    static LocalizedText reviewSettingsPadding(qint64 cells, qint64 rows);
    static LocalizedText reviewLastRowRestored(int row);
    // The discard prompt's count of what would be lost.
    static LocalizedText reviewSummary(qint64 changes, qint64 rows);
    static LocalizedText reviewUnlisted(qint64 entries);
    // The steps of the history that take changes back.
    static LocalizedText revertStep();
    static LocalizedText revertAllStep();

    // The file changed on disk: what the window says and offers.
    static LocalizedText diskChangedTitle();
    // The status line's button that leads to the bar, and its key's label.
    static LocalizedText diskChangedButton();
    static LocalizedText diskChangedKeyLabel();
    static LocalizedText diskChangedWhileEditing(const QString &path);
    static LocalizedText exportTargetChanged(const QString &path);
    static LocalizedText mergeChoice();
    static LocalizedText keepMineChoice();
    static LocalizedText discardMineChoice();
    static LocalizedText overwriteChoice();
    static LocalizedText reloadedFromDisk(const QString &path);
    static LocalizedText fileGoneFromDisk(const QString &path);
    static LocalizedText diskVersionUnreadable(const QString &path, const LocalizedText &finding);
    static LocalizedText keptMine(const QString &path);
    static LocalizedText merged(qint64 taken, qint64 conflicts);
    static LocalizedText mergeFailed();
    static LocalizedText mergeStep();
    // A change of the review that kept this version over another program's.
    static LocalizedText reviewConflict();
    // The recovery journal of edits not exported.
    static LocalizedText restoreTitle();
    static LocalizedText restoreOffer(const QString &path, const QString &when);
    static LocalizedText restoreChoice();
    // The file of a journal is gone: its edits go into a new file.
    static LocalizedText restoreGoneOffer(const QString &path, const QString &when);
    static LocalizedText restoreIntoNewFileChoice();
    static LocalizedText restoreStep();
    static LocalizedText restored(qint64 changes);
    static LocalizedText journalSetAside(const QString &setAsideAs);
    static LocalizedText journalPutAside(const QString &setAsideAs);
    static LocalizedText journalHeldElsewhere();
    static LocalizedText journalFileMissing(const QString &path);

    // What each rule of a check asks, by the finding's rule id, for formats that list their
    // rules (SARIF).
    static LocalizedText waterTemperatureRule();
    static LocalizedText soakingTimeRule();
    static LocalizedText totalWaterRule();
    static LocalizedText timeBudgetRule();
    static LocalizedText teaIndexRule();
    static LocalizedText notUtf8Rule();
    static LocalizedText tooFewRowsRule();
    static LocalizedText numberInTextRowRule();
    static LocalizedText teaNameMissingRule();
    static LocalizedText numberInTeaNameRule();
    static LocalizedText settingsRowTooShortRule();
    static LocalizedText unclosedQuoteRule();
    static LocalizedText loneQuoteRule();
    static LocalizedText mergeConflictRule();
    // What to do about a finding: of a value rule, of the layout, of a merge left unresolved.
    static LocalizedText valueRuleHelp();
    static LocalizedText layoutRuleHelp();
    static LocalizedText mergeConflictHelp();
    // The diff of two settings files (`teabrew diff`). Rows, teas and cells count from 1 as the
    // file has them; the where-parts go into the sentences after them.
    static LocalizedText diffHeaderCell(int cell);
    static LocalizedText diffTitleCell(int cell);
    static LocalizedText diffFooterCell(int cell);
    static LocalizedText diffTeaIndex(int tea);
    static LocalizedText diffTeaName(int tea);
    static LocalizedText diffRowField(int row, const LocalizedText &field);
    static LocalizedText diffChanged(const LocalizedText &where, const QString &before,
                                     const QString &after);
    static LocalizedText diffCellAdded(const LocalizedText &where, const QString &text);
    static LocalizedText diffCellRemoved(const LocalizedText &where, const QString &text);
    // Where a row or tea is deleted: where it stood, counted in the new file, and in the old.
    static LocalizedText diffRowInserted(int row, const QString &cells);
    static LocalizedText diffRowDeleted(int row, int was, const QString &cells);
    static LocalizedText diffRowMoved(int row, int was);
    static LocalizedText diffTeaInserted(int tea, const QString &cells);
    static LocalizedText diffTeaDeleted(int tea, int was, const QString &cells);
    static LocalizedText diffTeaMoved(int tea, int was);
    // The rules a new value fails: after a changed cell, and per field after an inserted row.
    static LocalizedText diffRangeRule(qint64 low, qint64 high);
    static LocalizedText diffBudgetRule();
    static LocalizedText diffFails(const LocalizedText &rule);
    static LocalizedText diffFieldRule(const LocalizedText &field, const LocalizedText &rule);
    static LocalizedText diffRowFails(const QString &fieldRules);
    // After a change only the files' own writing of the cells shows (an exact diff).
    static LocalizedText diffAsWritten();

private:
    TranslateEnum _language;

    static const char *const _import[2];
    static const char *const _export[2];
    static const char *const _name[2];
    static const char *const _indexName[2];
    static const QHash<QString, QString> &_zhToEn(TranslateEnum language);
};
