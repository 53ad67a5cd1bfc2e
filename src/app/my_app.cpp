/*
 * Ties the application together from view-models made on demand in a scope, a journal of pending
 * edits and one window whose pages come from a router. Construction registers the factories and,
 * with the platform's own services, sets up the journal. Then start builds the window, goes to the
 * first location and hands the journals to the home page found there. The title, the close
 * question, the journal and the return of memory all work from the same workbook view-model.
 * importAtStart and openFile reach the home page through the window, so start must have run before
 * either.
 */
#include "app/my_app.h"

#include "app/focus_frame_style.h"
#include "app/selection_contrast.h"
#include "app/toolkit_texts.h"
#include "i18n/translate_enum.h"
#include "journal/journal_keeper.h"
#include "journal/recovery_journal.h"
#include "page/home_page.h"
#include "page/qt_long_work.h"
#include "page/status_line.h"
#include "platform/large_pages.h"
#include "platform/qt_file_dialogs.h"
#include "platform/text_file.h"
#include "routes/local_route.h"
#include "tables/field_accessible.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

AppWindow::AppWindow(CsvVm &workbook, RouterView::PageSource pages, QWidget *parent)
    : QWidget(parent), _workbook(workbook) {
    setObjectName(QStringLiteral("mainWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _routerView = new RouterView(std::move(pages), this);
    layout->addWidget(_routerView);

    connect(&_workbook, &CsvVm::changed, this, &AppWindow::_onWorkbookChanged);
    // The signal tells only of later changes, so the first title is set by hand.
    _onWorkbookChanged();
}

void AppWindow::_onWorkbookChanged() {
    const QString &path = _workbook.filePath();
    // Qt shows its modified mark in place of [*]: /data/teas.csv gives "Teabrew - teas.csv[*]",
    // and setWindowModified below turns the mark on or off.
    setWindowTitle(path.isEmpty()
                       ? QStringLiteral("Teabrew")
                       : QStringLiteral("Teabrew - %1[*]").arg(QFileInfo(path).fileName()));
    setWindowModified(_workbook.isModified());
}

void AppWindow::closeEvent(QCloseEvent *event) {
    auto *home = qobject_cast<HomePage *>(_routerView->page());
    // Typing is committed before isModified is asked, so that an edit it brings in still counts.
    if (home && !_discardConfirmed)
        home->commitTyping();
    if (_discardConfirmed || !home || !_workbook.isModified()) {
        event->accept();
        return;
    }
    // The window stays open while the question is put. Confirming sets the flag and calls close()
    // again, and that second close event is accepted above without asking.
    event->ignore();
    home->confirmDiscardingEdits(TranslateExtension::discardBeforeClose(), [this] {
        _discardConfirmed = true;
        close();
    });
}

MyApp::MyApp()
    : _ownDialogs(std::make_unique<QtFileDialogs>()), _ownFiles(std::make_unique<LocalTextFiles>()),
      _dialogs(*_ownDialogs), _files(*_ownFiles) {
    _initProviders();
    keepJournalIn(JournalStore::defaultFolder());
}

MyApp::MyApp(FileDialogs &dialogs, TextFiles &files) : _dialogs(dialogs), _files(files) {
    _initProviders();
}

MyApp::~MyApp() {
    // The screens go first, then the journal of what they edited, then the view-models.
    _window.reset();
    _keeper.reset();
}

void MyApp::keepJournalIn(const QString &folder) {
    // The old keeper works on the old store, so it goes before the store is replaced. Before start
    // there is no window to hand the journals to; start does that itself.
    _keeper.reset();
    _journals = std::make_unique<JournalStore>(folder);
    _keeper = std::make_unique<JournalKeeper>(_scope.get<CsvVm>(), *_journals);
    _handJournalsToHome();
}

HomePage *MyApp::_handJournalsToHome() {
    auto *home = _window ? qobject_cast<HomePage *>(_window->routerView().page()) : nullptr;
    if (!home)
        return nullptr;
    home->setJournalStore(_journals.get());
    if (_keeper) {
        // With home as context the connection ends with the page, so the captured pointer is not
        // used after it. A replaced keeper takes its connection with it.
        QObject::connect(_keeper.get(), &JournalKeeper::heldElsewhere, home, [this, home] {
            home->statusLine().showMessage(TranslateExtension::journalHeldElsewhere().in(
                _scope.get<TranslateVm>().language()));
        });
    }
    return home;
}

void MyApp::_initProviders() {
    _longWork =
        std::make_unique<QtLongWork>([this] { return _scope.get<TranslateVm>().language(); });
    // Each is made when a screen first asks for it.
    _scope.registerFactory<CsvVm>([this] {
        auto workbook = std::make_unique<CsvVm>(_dialogs, _files);
        workbook->setLongWork(_longWork.get());
        return workbook;
    });
    _scope.registerFactory<TranslateVm>([] { return std::make_unique<TranslateVm>(); });
    _scope.registerFactory<TeaNameVm>([this] {
        auto teaNames = std::make_unique<TeaNameVm>();
        // This makes the workbook if nothing has asked for it yet, so the workbook's factory must
        // not ask for the tea names in turn.
        teaNames->follow(_scope.get<CsvVm>());
        return teaNames;
    });
}

void MyApp::start(const QString &defaultRoute) {
    // Qt's own texts are in the display language before anything shows them.
    _toolkitTexts = std::make_unique<ToolkitTexts>(_scope.get<TranslateVm>());
    installFieldAccessibility();
    keepSelectedTextReadable();
    keepFocusFramesVisible();
    // The screens are handed the view-models they work with; each is made on its first use.
    auto &workbook = _scope.get<CsvVm>();
    _window =
        std::make_unique<AppWindow>(workbook, [this](const QString &location, QWidget *parent) {
            return LocalRoute::router().buildPage(location, _scope, parent);
        });
    // A file read or written leaves its bytes and the work's tables freed but resident in the
    // heap. They go back to the system once the editor has been idle a moment, so that an
    // import or export straight after still finds them.
    auto *memoryReturn = new QTimer(_window.get());
    memoryReturn->setSingleShot(true);
    memoryReturn->setInterval(memoryReturnDelayMs);
    QObject::connect(memoryReturn, &QTimer::timeout, memoryReturn, [] { returnFreedMemory(); });
    // Starting a running timer begins its wait anew: changes at 0 and 600 ms lead to one return at
    // about 1600 ms. Edits neither start nor delay it.
    QObject::connect(&workbook, &CsvVm::changed, memoryReturn,
                     [memoryReturn](const WorkbookChange &change) {
                         if (change.kind != WorkbookChange::Kind::Edited)
                             memoryReturn->start();
                     });
    _longWork->setHost(_window.get());
    if (auto *qtDialogs = dynamic_cast<QtFileDialogs *>(&_dialogs))
        qtDialogs->setParentWindow(_window.get());
    // The page must exist before the journals are handed over, and the restore offer needs them.
    _window->routerView().go(Router::firstLocation(defaultRoute));
    if (HomePage *home = _handJournalsToHome())
        home->offerRestoreAtStart();
}

void MyApp::importAtStart(const QString &path) {
    if (auto *home = qobject_cast<HomePage *>(_window->routerView().page()))
        home->importFile(path);
}

void MyApp::openFile(const QString &path) {
    if (auto *home = qobject_cast<HomePage *>(_window->routerView().page()))
        home->confirmDiscardingEdits(TranslateExtension::discardBeforeImport(),
                                     [home, path] { home->importFile(path); });
}

void applyLightLook() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
#ifndef Q_OS_MACOS
    // On macOS the native style stays, held to the light appearance by the bundle's Info.plist.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // The application takes ownership of the style, which stays alive for the palette call
        // below.
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
#endif
}
