#pragma once

#include "i18n/translate_enum.h"
#include "tables/cell_field.h"
#include "workbook/validity_registry.h"

#include <QKeySequence>
#include <QPointer>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CsvVm;
class DataData;
class DiskChangeBar;
class DiskChangeWatch;
class FileWatch;
class JournalStore;
class SpreadsheetShapeRefused;
struct JournalContent;
class FilterBar;
class FindBar;
class FindController;
class GoToBar;
class ReviewPanel;
struct FoundCell;
class QUndoStack;
class StatusLine;
class TeaData;
class TeaNameVm;
class ToolbarButton;
class TranslateToggle;
class TranslateVm;

// The one screen: a toolbar with Import, Export and the language toggle over the tea table and
// the settings grid. It holds no data: the workbook, the display language and the tea-name store
// are handed to it; what to do about a file changed on disk and the search are decided by core
// controllers (vm/disk_change_watch, vm/find_controller) whose bars and words it shows.
// home_page.cpp lays it out and moves the keyboard; a file arriving and its prompts are in
// home_page_import.cpp, Export and the prompts before edits are written or lost in
// home_page_export.cpp, the keys of the window in home_page_shortcuts.cpp.
class HomePage : public QWidget {
    Q_OBJECT
public:
    HomePage(CsvVm &workbook, TranslateVm &translate, TeaNameVm &teaNames,
             QWidget *parent = nullptr);
    ~HomePage() override;

    // Asks before edits that were not exported are thrown away; runs proceed once the user
    // agreed, or at once when nothing is pending. The cell being typed in commits first.
    void confirmDiscardingEdits(const LocalizedText &question, std::function<void()> proceed);
    // Commits the cell being typed in, so that what it shows is what the workbook holds.
    void commitTyping();
    // Imports the file as Import would, without the dialog; a finding shows as its alert.
    void importFile(const QString &path);
    // Moves the focus to the failing cell after (or before) the one being typed in, in file
    // order, wrapping round; from no cell, to the first (or last).
    void goToFailing(bool forward);
    // Takes the workbook's last step back, or does the step taken back again.
    void undo();
    void redo();
    QUndoStack &history() const;
    // Asks for a row number and goes there.
    void openGoToRow();
    // Goes to the settings row the file will write as this row, counted from 1; false, with a
    // word in the status line, where there is none.
    bool goToRow(const QString &typed);
    StatusLine &statusLine() const { return *_statusLine; }
    // Opens the review of every change an export would write, and of the failing values.
    void openReview();
    ReviewPanel &reviewPanel() const { return *_reviewPanel; }
    // Opens the find bar, with its replace line or without.
    void openFind(bool replacing);
    // Shows the match after (or before) the one shown, or the cell being typed in; from the
    // find bar the keyboard stays there, from elsewhere it goes to the match.
    void findNext(bool forward);
    // Replaces the text in the match shown and shows the next; replaces in every match.
    void replaceCurrent();
    void replaceAll();
    // Writes to the file last imported or written, as Export does once it knows where: refused
    // while a value fails, asking first where another program changed the file. With no such
    // file, Export's dialog asks where. True once written.
    bool saveInPlace();
    // The filter bar: opened, its filter applied to the settings rows, every row shown again
    // with the focused cell kept.
    void openFilter();
    void applyFilter();
    void showAllRows();
    FilterBar &filterBar() const { return *_filterBar; }

    // The file may have changed on disk: with nothing pending it is loaded again where the user
    // was; with edits pending the bar asks whether to merge, keep them or discard them.
    void checkDisk();
    // Merges the file as it is on disk now into the workbook, as one step; false, with an alert,
    // when it cannot be read.
    bool mergeFromDisk();
    FileWatch &fileWatch() const;
    // Where journals of edits not exported are kept: a file imported that has one is offered
    // to be restored. None by default.
    void setJournalStore(JournalStore *store) { _journals = store; }
    // With no file loaded, offers the newest journal left behind by an editor that did not end;
    // tells of those that were set aside as damaged.
    void offerRestoreAtStart();
    DiskChangeBar &diskChangeBar() const { return *_diskBar; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Tab goes round the window in reading order: the tea table, the grid row by row, the bars
    // and the panel that are open, the status line's buttons, and back to the first tea. The
    // tables move within themselves and hand over at their ends.
    bool focusNextPrevChild(bool next) override;

private:
    // Puts the keyboard on the first place of a part of the window, or with forward false on
    // its last; false where the part shows nothing to focus.
    bool _enterPart(QWidget *part, bool forward);

    // A file arriving (home_page_import.cpp).
    void _onImport();
    void _import();
    // Runs an import step, or shows why the import failed.
    void _runImport(const std::function<void()> &importStep);
    void _offerSpreadsheetReading(const SpreadsheetShapeRefused &refused);
    // Every way a file arrives ends with its first cell focused, its text selected.
    void _focusFirstCell();
    // Offers the journal found for a file: Restore (the default), Discard; put off, it is set
    // aside.
    void _offerRestore(const JournalContent &journal, const QString &journalPath);
    // Into a new file made from the copy given, where the journal's file is gone.
    void _restore(const JournalContent &journal, const std::optional<QString> &intoNewFileFrom);

    // Edits written, and the prompts before they are written or lost (home_page_export.cpp).
    void _onExport();
    // Refused while a value fails; true once the file is written.
    bool _export();
    // The alert that refuses an export while a value fails.
    void _refuseExport();
    // Writes to the path the dialog gave, asking first where another program changed it.
    bool _exportTo(const QString &path, bool replaceChanged);
    void _askAboutChangedTarget(const QString &path);

    // The keys of the window (home_page_shortcuts.cpp).
    // A key of the window, what the shortcut list calls it, and what it does.
    struct Shortcut {
        QList<QKeySequence> keys;
        LocalizedText label;
        std::function<void(HomePage &)> action;
        // The toolbar button that does the same, whose tooltip names the first key.
        const char *button = nullptr;
    };
    static QList<Shortcut> _shortcuts();
    static QList<Shortcut> _rowShortcuts();
    void _addShortcuts();
    void _showShortcuts();
    // Each toolbar button's tooltip names its keys.
    void _tipButtons();

    // The bar and the words of the file changed on disk, and the user's place over a new
    // reading.
    void _connectDiskWatch();
    void _relabel();
    void _showAlert(const QString &title, const QString &content);
    bool _alertShown() const;
    void _focusFailing(const std::optional<CheckedCell> &from, bool forward);
    // The status line tells where the focused cell is.
    void _showPlace();
    // The status line tells how many rows are selected (and shown).
    void _onSelectionChanged();
    void _showRows();
    void _say(const LocalizedText &message);
    // The tables mark the matches while the bar is open.
    void _markMatches();
    void _onFindClosed();
    FoundMark _foundMark(const FoundCell &cell) const;
    // A bar takes the keyboard; closing it gives it back.
    void _rememberFocus();
    void _restoreFocus();
    // Puts the keyboard on the bar saying the file changed on disk, where it shows.
    void _goToDiskBar();

    CsvVm &_workbook;
    TranslateVm &_translate;
    TeaNameVm &_teaNames;
    ToolbarButton *_importButton = nullptr;
    ToolbarButton *_exportButton = nullptr;
    TranslateToggle *_translateToggle = nullptr;
    TeaData *_teaTable = nullptr;
    DataData *_settingsGrid = nullptr;
    StatusLine *_statusLine = nullptr;
    GoToBar *_goToBar = nullptr;
    FindController *_find = nullptr;
    FindBar *_findBar = nullptr;
    FilterBar *_filterBar = nullptr;
    ReviewPanel *_reviewPanel = nullptr;
    DiskChangeBar *_diskBar = nullptr;
    DiskChangeWatch *_diskWatch = nullptr;
    JournalStore *_journals = nullptr;
    // Where the user was when the file began to be read again.
    struct PlaceBeforeReload {
        std::optional<std::pair<int, SettingsField>> settingsCell;
        std::optional<std::pair<int, TeaField>> teaCell;
        int down = 0;
        int across = 0;
    };
    PlaceBeforeReload _placeBeforeReload;
    // What the status line was last told of the rows shown and selected.
    QString _rowsSaid;
    // Where the keyboard was before a bar took it, and the column it was in.
    QPointer<QWidget> _focusBeforeBar;
    SettingsField _columnBeforeBar = SettingsField::WaterTemp;
    bool _focusFirstCellOnShow = false;
    bool _offerRestoreOnShow = false;
    std::unique_ptr<std::pair<JournalContent, QString>> _restoreOnShow;
};
