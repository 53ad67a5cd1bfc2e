// Measures the settings grid of the home screen on one settings file, or the memory the workbook
// alone takes for it. Each mode runs in a process of its own so that resident sizes compare.
//
//   bench_grid ui FILE        the home screen at 1024 x 600, shown, with the file imported
//   bench_grid workbook FILE  a bare workbook without any window or widget
//   bench_grid ops FILE       the home screen with the file imported: the structural operations
//                             from their keys to the repaint, and undo of a large delete
//   bench_grid review FILE    every row's tea species changed in one paste, then the review
//                             opened with its key, from the key to the repaint
//   bench_grid find FILE      a text of the last row found from the first, from typing it to
//                             the count shown, and from F3 to the match shown
//   bench_grid arrange FILE   every row sorted by a column, and filters applied, from the call
//                             to the repaint; a keystroke inside a filter and without one
//
// Memory is what the import adds to a process that has already imported the file cut to 100
// settings rows, resident once each has settled: the editor gives the memory a finished
// import freed back to the system after a moment of idleness, and the bare workbook does the
// same at once. Output: one "key<TAB>value" line per measure; the operations give one line per
// repetition, so that their spread shows.

#include "app/my_app.h"
#include "measuring.h"
#include "page/filter_bar.h"
#include "page/find_bar.h"
#include "page/home_page.h"
#include "page/review_panel.h"
#include "platform/large_pages.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "tables/data_data.h"
#include "tables/editors/cell_editor.h"
#include "workbook/csv_vm.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts the paint events one widget receives, to show that a measured step repainted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

long vmRssKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void print(const char *key, double value) {
    std::printf("%s\t%.6g\n", key, value);
}

// The file cut to its first 100 settings rows and its footer, written into the folder. Importing
// it first brings in what any loaded file costs (fonts, the shown rows, the first allocations),
// so that what the measured import adds is what its rows cost. Generated files hold no line
// breaks inside cells.
QString smallFileLike(const QString &path, const QTemporaryDir &dir) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() > 105)
        lines = lines.mid(0, 104) << lines.last();
    QString small = dir.filePath(QStringLiteral("small.csv"));
    QFile out(small);
    if (!out.open(QIODevice::WriteOnly))
        return path;
    out.write(lines.join('\n'));
    return small;
}

int workbookOnly(const QString &path) {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm workbook(dialogs, files);
    QTemporaryDir dir;
    workbook.importFrom(smallFileLike(path, dir));
    returnFreedMemory();
    const long before = vmRssKib();
    workbook.importFrom(path);
    returnFreedMemory();
    print("rows", double(workbook.rows().size()));
    print("rss_delta_kib", double(vmRssKib() - before));
    return 0;
}

// The window at its start size, shown and active, as a user meets it.
AppWindow &showActive(MyApp &app) {
    AppWindow &window = app.window();
    window.resize(1024, 600);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the window did not become active\n");
    QCoreApplication::processEvents();
    return window;
}

int homeScreen(const QString &path) {
    FakeFileDialogs dialogs;
    QTemporaryDir dir;
    dialogs.openAnswers.append(smallFileLike(path, dir));
    dialogs.openAnswers.append(path);
    LocalTextFiles files;
    MyApp app(dialogs, files);
    app.start();
    // The editor keeps its journal of pending edits as it does for a user: the keystrokes below
    // pay for following it.
    app.keepJournalIn(dir.filePath(QStringLiteral("journal")));
    AppWindow &window = showActive(app);

    // Counted over the whole window, spare (hidden) row widgets included.
    int mostEditors = 0;
    const auto countEditors = [&] {
        mostEditors = std::max(mostEditors, int(window.findChildren<CellEditor *>().size()));
    };

    auto *importButton = window.findChild<QWidget *>(QStringLiteral("importButton"));
    // Each import is measured once the editor has given back what the work freed.
    const auto settle = [] { QTest::qWait(MyApp::memoryReturnDelayMs + 250); };
    QTest::mouseClick(importButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    settle();
    const long before = vmRssKib();
    QTest::mouseClick(importButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    settle();
    const int rows = int(app.scope().get<CsvVm>().rows().size());
    print("rows", rows);
    print("rss_kib", double(vmRssKib()));
    print("rss_delta_kib", double(vmRssKib() - before));
    countEditors();

    auto *grid = window.findChild<DataData *>(QStringLiteral("settingsPane"));
    QScrollBar *bar = grid->verticalScrollController();
    const int middle = rows / 2;
    grid->list().ensureRowVisible(middle);
    QCoreApplication::processEvents();

    // One page scroll: the controller moves by its page step, which relayouts and rebinds the
    // rows synchronously, then processEvents() delivers the pending update request, which paints
    // the window's dirty region into the backing store and flushes it. Down and up alternate so
    // that every step moves a whole page whatever the file's length.
    PaintCounter viewportPaints;
    grid->list().viewport()->installEventFilter(&viewportPaints);
    std::vector<double> scrollMs;
    const int scrollSteps = 200;
    for (int step = -10; step < scrollSteps; ++step) {
        const int page = bar->pageStep() * (step % 2 == 0 ? 1 : -1);
        const double ms = millisecondsOf([&] {
            bar->setValue(bar->value() + page);
            QCoreApplication::processEvents();
        });
        if (step >= 0)
            scrollMs.push_back(ms);
        countEditors();
    }
    grid->list().viewport()->removeEventFilter(&viewportPaints);

    // One keystroke: a key press and release sent to the focused water temperature field, which
    // checks the text, stores the result, records the pending edit, notifies, rebuilds the rows
    // in view, then processEvents() paints and flushes as above. A digit and a Backspace
    // alternate so that the text stays as it was; their mean is taken per pair, since one of
    // them may turn the cell invalid and the other mend it.
    QLineEdit *field = grid->editor(middle, 0)->field();
    field->setFocus(Qt::MouseFocusReason);
    field->end(false);
    QCoreApplication::processEvents();
    // Unmeasured: the digit reaches the field and is recorded as a pending edit.
    const QString shown = field->text();
    QTest::keyClick(field, Qt::Key_5);
    const bool recorded =
        field->text() == shown + QLatin1Char('5') &&
        app.scope().get<CsvVm>().pendingValue(middle, QStringLiteral("waterTemp")).has_value();
    QTest::keyClick(field, Qt::Key_Backspace);
    print("key_recorded", recorded ? 1 : 0);
    auto &workbook = app.scope().get<CsvVm>();
    int notifications = 0;
    QObject::connect(&workbook, &CsvVm::changed, [&notifications] { ++notifications; });
    // Keystroke pairs into a field: the median time per keystroke, and per keystroke the
    // workbook's notifications and the editors shown a cell's state.
    struct KeyCosts {
        double ms;
        double notifications;
        double editorsShown;
    };
    const int keyPairs = 150;
    const auto measureKeys = [&](QLineEdit *typedIn, Qt::Key first, Qt::Key second) {
        std::vector<double> ms;
        int notified = 0;
        int shown = 0;
        for (int pair = -10; pair < keyPairs; ++pair) {
            const int notificationsBefore = notifications;
            const int shownBefore = grid->editorBindCount();
            const double pairMs = millisecondsOf([&] {
                QTest::keyClick(typedIn, first);
                QCoreApplication::processEvents();
                QTest::keyClick(typedIn, second);
                QCoreApplication::processEvents();
            });
            if (pair >= 0) {
                ms.push_back(pairMs / 2);
                notified += notifications - notificationsBefore;
                shown += grid->editorBindCount() - shownBefore;
            }
            countEditors();
        }
        return KeyCosts{median(ms), double(notified) / (2 * keyPairs),
                        double(shown) / (2 * keyPairs)};
    };

    PaintCounter fieldPaints;
    field->installEventFilter(&fieldPaints);
    // The digit makes the temperature fail and Backspace mends it: the status line changes too.
    const KeyCosts water = measureKeys(field, Qt::Key_5, Qt::Key_Backspace);
    field->removeEventFilter(&fieldPaints);
    // A point keeps it passing (90. is 90): only the cell changes.
    const KeyCosts steady = measureKeys(field, Qt::Key_Period, Qt::Key_Backspace);

    // The costliest keystroke: a soaking time that the row's four times fit into and then do
    // not, so that each keystroke re-checks all four and flips their results.
    const auto replaceText = [](QLineEdit *target, const QString &text) {
        target->setFocus(Qt::MouseFocusReason);
        target->selectAll();
        QTest::keyClicks(target, text);
    };
    for (int slot = 3; slot < 7; ++slot)
        replaceText(grid->editor(middle, slot)->field(), QStringLiteral("20"));
    QLineEdit *soaking = grid->editor(middle, 1)->field();
    replaceText(soaking, QStringLiteral("50"));
    QCoreApplication::processEvents();
    const KeyCosts budget = measureKeys(soaking, Qt::Key_0, Qt::Key_Backspace);

    print("key_ms", water.ms);
    print("key_notifications", water.notifications);
    print("key_editors_shown", water.editorsShown);
    print("steady_key_ms", steady.ms);
    print("steady_key_notifications", steady.notifications);
    print("steady_key_editors_shown", steady.editorsShown);
    print("budget_key_ms", budget.ms);
    print("budget_key_notifications", budget.notifications);
    print("budget_key_editors_shown", budget.editorsShown);
    print("key_field_paints", double(fieldPaints.paints) / double(2 * (keyPairs + 10)));
    print("scroll_ms", median(scrollMs));
    print("scroll_viewport_paints", double(viewportPaints.paints) / double(scrollSteps + 10));
    print("live_rows", grid->list().liveRowCount());
    print("editors_max", mostEditors);
    return 0;
}

// A step's milliseconds, measured with the monotonic clock Qt uses for its own timers.
template <typename Step> double elapsedMs(Step step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

QByteArray digestOf(const QByteArray &text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

// The structural operations, each sent as its key to the focused field of the first row, the
// middle one and the last, and timed from the key press until processEvents() has repainted the
// window. Between repetitions the workbook's undo takes the operation back, unmeasured, so that
// every repetition meets the same file. Then a delete of 100,000 selected rows in the middle,
// and its undo until the repaint. Last, what the order of the rows and the rows added take.
int operations(const QString &path) {
    FakeFileDialogs dialogs;
    dialogs.openAnswers.append(path);
    LocalTextFiles files;
    MyApp app(dialogs, files);
    app.start();
    AppWindow &window = showActive(app);
    QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("importButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto &workbook = app.scope().get<CsvVm>();
    auto *grid = window.findChild<DataData *>(QStringLiteral("settingsPane"));
    const int rows = int(workbook.rows().size());
    print("rows", rows);
    const QByteArray fileBefore = digestOf(workbook.exportText());

    PaintCounter paints;
    grid->list().viewport()->installEventFilter(&paints);
    struct Operation {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Operation operations[] = {
        {"insert", Qt::Key_Plus, Qt::ControlModifier},
        {"duplicate", Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier},
        {"delete", Qt::Key_Minus, Qt::ControlModifier},
        {"move_up", Qt::Key_Up, Qt::AltModifier},
        {"move_down", Qt::Key_Down, Qt::AltModifier},
    };
    struct Place {
        const char *name;
        int row;
    };
    const Place places[] = {{"first", 0}, {"middle", rows / 2}, {"end", rows - 1}};
    // The first row cannot move up, nor the last down: those keys do nothing and are not timed.
    const auto moves = [&](const Operation &operation, const Place &place) {
        return !(place.row == 0 && std::string(operation.name) == "move_up") &&
               !(place.row == rows - 1 && std::string(operation.name) == "move_down");
    };
    // Every timed key made one step of the history, and repainted the list.
    bool everyStep = true;
    bool everyPaint = true;
    const int repetitions = 7;
    for (int repetition = -1; repetition < repetitions; ++repetition) {
        for (const Place &place : places) {
            for (const Operation &operation : operations) {
                if (!moves(operation, place))
                    continue;
                grid->setSelection(std::nullopt);
                grid->focusCell(place.row, SettingsField::WaterTemp);
                QCoreApplication::processEvents();
                QWidget *field = QApplication::focusWidget();
                const int stepsBefore = workbook.history().index();
                const int paintsBefore = paints.paints;
                const double ms = elapsedMs([&] {
                    QTest::keyClick(field, operation.key, operation.modifiers);
                    QCoreApplication::processEvents();
                });
                const bool stepped = workbook.history().index() == stepsBefore + 1;
                if (repetition >= 0) {
                    const std::string key =
                        std::string("op_") + operation.name + "_" + place.name + "_ms";
                    print(key.c_str(), ms);
                    everyStep = everyStep && stepped;
                    everyPaint = everyPaint && paints.paints > paintsBefore;
                }
                if (stepped)
                    workbook.undo();
                QCoreApplication::processEvents();
            }
        }
    }

    // 100,000 selected rows deleted from the middle, then the delete undone until the repaint.
    const int bulk = std::min(100000, rows);
    const int bulkFirst = (rows - bulk) / 2;
    for (int repetition = -1; repetition < repetitions; ++repetition) {
        grid->focusCell(bulkFirst, SettingsField::WaterTemp);
        grid->setSelection(RowSelection{bulkFirst, bulkFirst + bulk - 1});
        QCoreApplication::processEvents();
        const double deleteMs = elapsedMs([&] {
            grid->perform(RowAction::Delete, bulkFirst, SettingsField::WaterTemp);
            QCoreApplication::processEvents();
        });
        const bool deleted = int(workbook.rows().size()) == rows - bulk;
        const int paintsBefore = paints.paints;
        const double undoMs = elapsedMs([&] {
            workbook.undo();
            QCoreApplication::processEvents();
        });
        if (repetition >= 0) {
            print("bulk_delete_ms", deleteMs);
            print("bulk_undo_ms", undoMs);
            everyStep = everyStep && deleted && int(workbook.rows().size()) == rows;
            everyPaint = everyPaint && paints.paints > paintsBefore;
        }
    }
    grid->list().viewport()->removeEventFilter(&paints);

    print("bulk_rows", bulk);
    print("ops_stepped", everyStep ? 1 : 0);
    print("ops_repainted", everyPaint ? 1 : 0);
    print("ops_file_unchanged", digestOf(workbook.exportText()) == fileBefore ? 1 : 0);
    // What the order and the added rows take, as allocated, and the part of it in use: four bytes
    // an identity in the order and one per text of an added row.
    const SettingsRows &order = workbook.rows();
    const qint64 added = order.knownRowCount() - rows;
    print("order_bytes_per_row", double(order.orderBytes()) / rows);
    print("order_used_bytes_per_row",
          double(qint64(sizeof(SettingsRows::RowId)) * rows +
                 added * SettingsRows::fieldCount * qint64(sizeof(SettingsRows::ValueId))) /
              rows);
    print("added_rows", double(added));
    return 0;
}

// The home screen with the file imported, shown and active.
struct ShownFile {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    MyApp app{dialogs, files};

    explicit ShownFile(const QString &path) {
        dialogs.openAnswers.append(path);
        app.start();
        AppWindow &window = showActive(app);
        QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("importButton")),
                          Qt::LeftButton);
        QCoreApplication::processEvents();
        print("rows", double(workbook().rows().size()));
    }
    CsvVm &workbook() { return app.scope().get<CsvVm>(); }
    HomePage &home() { return *app.window().findChild<HomePage *>(); }
    DataData &grid() { return *app.window().findChild<DataData *>(QStringLiteral("settingsPane")); }
};

// The review opened over as many changes as the file has rows: from Ctrl+Shift+R in a cell
// until the panel and its lists are painted, seven times, closing it unmeasured between.
int reviewOpening(const QString &path) {
    ShownFile shown(path);
    CsvVm &workbook = shown.workbook();
    const int rows = int(workbook.rows().size());
    workbook.pasteSettings(0, SettingsField::TeaSpecies,
                           QList<QStringList>(rows, {QStringLiteral("changed")}));
    QLineEdit *field = shown.grid().editor(0, 0)->field();
    ReviewPanel &panel = shown.home().reviewPanel();
    for (int repetition = -1; repetition < 7; ++repetition) {
        field->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const double ms = elapsedMs([&] {
            QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
            QCoreApplication::processEvents();
        });
        if (repetition >= 0) {
            print("review_open_ms", ms);
            print("review_entries", double(panel.review().changes().size()));
        }
        QTest::keyClick(panel.changesList(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    return 0;
}

// A text that only the last row holds, as a pending edit: typed into the find field until the
// count is shown, and found from the first row with F3 until the match is painted in view;
// seven times each.
int findAcross(const QString &path) {
    ShownFile shown(path);
    CsvVm &workbook = shown.workbook();
    const int rows = int(workbook.rows().size());
    workbook.editSettingsCell(rows - 1, SettingsField::TeaSpecies, QStringLiteral("zz-last"),
                              workbook.importGeneration());
    HomePage &home = shown.home();
    QLineEdit *first = shown.grid().editor(0, 0)->field();
    auto *bar = home.findChild<FindBar *>();
    for (int repetition = -1; repetition < 7; ++repetition) {
        first->setFocus(Qt::MouseFocusReason);
        home.openFind(false);
        bar->findField()->clear();
        QCoreApplication::processEvents();
        const double typeMs = elapsedMs([&] {
            bar->findField()->setText(QStringLiteral("zz-last"));
            QCoreApplication::processEvents();
        });
        QTest::keyClick(bar->findField(), Qt::Key_Escape);
        first->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const double nextMs = elapsedMs([&] {
            QTest::keyClick(first, Qt::Key_F3);
            QCoreApplication::processEvents();
        });
        const auto focused = shown.grid().focusedCell();
        if (repetition >= 0) {
            print("find_count_ms", typeMs);
            print("find_next_ms", nextMs);
            print("find_reached_last", focused && focused->first == rows - 1 ? 1 : 0);
        }
    }
    return 0;
}

// Every row sorted by a column of numbers, ascending, and by the texts of the tea species,
// descending, from the call until processEvents() has repainted the grid; the sort undone,
// unmeasured, between; seven times each. The file written after the undo is the file read.
void timeSorts(ShownFile &shown) {
    CsvVm &workbook = shown.workbook();
    const int rows = int(workbook.rows().size());
    const QByteArray fileBefore = digestOf(workbook.exportText());
    shown.grid().focusCell(0, SettingsField::WaterTemp);
    QCoreApplication::processEvents();
    struct Sort {
        const char *name;
        SettingsField field;
        bool descending;
    };
    const Sort sorts[] = {{"sort_numbers_ms", SettingsField::SoakingTime, false},
                          {"sort_texts_ms", SettingsField::TeaSpecies, true}};
    bool everyStep = true;
    for (int repetition = -1; repetition < 7; ++repetition) {
        for (const Sort &sort : sorts) {
            const int stepsBefore = workbook.history().index();
            const double ms = elapsedMs([&] {
                workbook.sortRows(0, rows, sort.field, sort.descending);
                QCoreApplication::processEvents();
            });
            const bool stepped = workbook.history().index() == stepsBefore + 1;
            if (repetition >= 0) {
                print(sort.name, ms);
                everyStep = everyStep && stepped;
            }
            if (stepped)
                workbook.undo();
            QCoreApplication::processEvents();
        }
    }
    print("sort_stepped", everyStep ? 1 : 0);
    print("sort_file_unchanged", digestOf(workbook.exportText()) == fileBefore ? 1 : 0);
}

void timeFilters(ShownFile &shown) {
    CsvVm &workbook = shown.workbook();
    const int rows = int(workbook.rows().size());
    // Forty rows edited, spread over the file, for the filter of changed rows.
    for (int edited = 0; edited < 40; ++edited)
        workbook.editSettingsCell(edited * (rows / 40), SettingsField::TeaSpecies,
                                  QStringLiteral("edited"), workbook.importGeneration());
    // Each filter applied from the bar until the grid has repainted, then every row shown
    // again, unmeasured; and a keystroke in the first row shown, against one with every row
    // shown, from the key to the repaint. Both come to the cell from the same cell of the
    // second row shown, so that neither measures the first key after a move the other lacks.
    HomePage &home = shown.home();
    FilterBar &bar = home.filterBar();
    struct Filter {
        const char *name;
        int kind;
        SettingsField column;
        const char *value;
        const char *upTo;
    };
    const Filter filters[] = {
        {"filter_failing", 0, SettingsField::WaterTemp, "", ""},
        {"filter_changed", 1, SettingsField::WaterTemp, "", ""},
        {"filter_equals", 3, SettingsField::SoakingTime, "180", ""},
        {"filter_between", 4, SettingsField::WaterTemp, "85", "90"},
    };
    const auto keystroke = [&](int row, int from) {
        shown.grid().focusCell(from, SettingsField::TotalWater);
        QCoreApplication::processEvents();
        shown.grid().focusCell(row, SettingsField::TotalWater);
        QCoreApplication::processEvents();
        QWidget *field = QApplication::focusWidget();
        return elapsedMs([&] {
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_5);
            QCoreApplication::processEvents();
            QTest::keyClick(field, Qt::Key_Backspace);
            QCoreApplication::processEvents();
        });
    };
    for (int repetition = -1; repetition < 7; ++repetition) {
        for (const Filter &filter : filters) {
            bar.openFor(filter.column, QString::fromLatin1(filter.value));
            bar.kindChoice()->setCurrentIndex(filter.kind);
            bar.upToField()->setText(QString::fromLatin1(filter.upTo));
            QCoreApplication::processEvents();
            const double ms = elapsedMs([&] {
                home.applyFilter();
                QCoreApplication::processEvents();
            });
            const auto &kept = shown.grid().shownRows();
            const int first = kept && !kept->empty() ? kept->front() : -1;
            const int second = kept && kept->size() > 1 ? (*kept)[1] : first;
            const double keptRows = kept ? double(kept->size()) : -1;
            const double inside = first >= 0 ? keystroke(first, second) : 0;
            home.showAllRows();
            QCoreApplication::processEvents();
            const double outside = first >= 0 ? keystroke(first, second) : 0;
            if (repetition >= 0) {
                print((std::string(filter.name) + "_ms").c_str(), ms);
                print((std::string(filter.name) + "_rows").c_str(), keptRows);
                if (first >= 0) {
                    print("filter_key_inside_ms", inside);
                    print("filter_key_outside_ms", outside);
                }
            }
        }
    }
}

int arranging(const QString &path) {
    ShownFile shown(path);
    timeSorts(shown);
    timeFilters(shown);
    return 0;
}

} // namespace

// A benchmark that throws stops there, which is what it should do.
int main(int argc, char **argv) { // NOLINT(bugprone-exception-escape)
    const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "ui" && mode != "workbook" && mode != "ops" && mode != "review" && mode != "find" &&
        mode != "arrange") {
        std::fprintf(stderr, "usage: %s ui|workbook|ops|review|find|arrange FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "workbook") {
        QCoreApplication application(argc, argv);
        return workbookOnly(path);
    }
    QApplication application(argc, argv);
    applyLightLook();
    if (mode == "ops")
        return operations(path);
    if (mode == "review")
        return reviewOpening(path);
    if (mode == "find")
        return findAcross(path);
    if (mode == "arrange")
        return arranging(path);
    return homeScreen(path);
}
