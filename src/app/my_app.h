#pragma once

#include "routes/local_route.h"
#include "vm/app_scope.h"

#include <QWidget>

#include <memory>

class CsvVm;
class FileDialogs;
class HomePage;
class JournalKeeper;
class JournalStore;
class TextFiles;
class ToolkitTexts;
class QtLongWork;

// The main window: titled after the file imported or exported last, marked while edits are
// pending, and asking before it closes over edits that were not exported.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    // The frame shows the pages of the source; the title and the close follow the workbook.
    AppWindow(CsvVm &workbook, RouterView::PageSource pages, QWidget *parent = nullptr);

    RouterView &routerView() const { return *_routerView; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void _onWorkbookChanged();

    CsvVm &_workbook;
    RouterView *_routerView = nullptr;
    bool _discardConfirmed = false;
};

// The application root: registers the application-wide view-models and builds the window with
// the router's first page.
class MyApp {
public:
    // How long the editor stays idle after reading or writing a file before it gives the
    // memory the work freed back to the system.
    static constexpr int memoryReturnDelayMs = 1000;

    // With the platform's dialogs and the local file system.
    MyApp();
    // With the given services, which must outlive the root.
    MyApp(FileDialogs &dialogs, TextFiles &files);
    ~MyApp();

    AppScope &scope() { return _scope; }
    AppWindow &window() { return *_window; }

    // Opens the first location for the platform's default route.
    void start(const QString &defaultRoute = QStringLiteral("/"));
    // Imports the file the program was started with; a finding shows as the import alert.
    void importAtStart(const QString &path);
    // Keeps a journal of pending edits in the folder, and offers at start what an editor that
    // did not end left there. The root made with the platform's services keeps it in the user's
    // data folder from the start; one made with other services keeps none until asked.
    void keepJournalIn(const QString &folder);
    JournalKeeper *journalKeeper() const { return _keeper.get(); }
    // Imports a file the system asks the running program to open (the macOS Finder does so),
    // asking first when edits are pending.
    void openFile(const QString &path);

private:
    void _initProviders();
    // The home screen offers the journals kept and tells when this editor keeps none.
    HomePage *_handJournalsToHome();

    std::unique_ptr<QtLongWork> _longWork;
    std::unique_ptr<FileDialogs> _ownDialogs;
    std::unique_ptr<TextFiles> _ownFiles;
    FileDialogs &_dialogs;
    TextFiles &_files;
    AppScope _scope;
    std::unique_ptr<JournalStore> _journals;
    std::unique_ptr<JournalKeeper> _keeper;
    std::unique_ptr<ToolkitTexts> _toolkitTexts;
    // Declared last so that the screens go before the view-models they observe.
    std::unique_ptr<AppWindow> _window;
};

// The toolkit's default light look whatever the system's dark mode, and US English numbers
// and dates in Qt's own dialogs; their texts follow the display language (ToolkitTexts).
void applyLightLook();
