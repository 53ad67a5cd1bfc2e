// How the window fares while a large file is imported: the longest time between two repaints
// and the import's own time, with the reading off the window's thread (threaded) or on it
// (inline). The window asks for a repaint every 10 ms throughout.
//
//   bench_responsiveness threaded|inline FILE   lines: key<TAB>value

#include "app/my_app.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "workbook/csv_vm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Records when the window paints.
class PaintClock : public QObject {
public:
    explicit PaintClock(const QElapsedTimer &clock) : _clock(clock) {}
    std::vector<qint64> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            paints.push_back(_clock.nsecsElapsed());
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &_clock;
};

} // namespace

// A benchmark that throws stops there, which is what it should do.
int main(int argc, char **argv) { // NOLINT(bugprone-exception-escape)
    QApplication application(argc, argv);
    const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "threaded" && mode != "inline") {
        std::fprintf(stderr, "usage: %s threaded|inline FILE\n", argv[0]);
        return 2;
    }
    applyLightLook();
    FakeFileDialogs dialogs;
    dialogs.openAnswers.append(QString::fromLocal8Bit(argv[2]));
    LocalTextFiles files;
    MyApp app(dialogs, files);
    app.start();
    AppWindow &window = app.window();
    window.resize(1024, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not shown\n");
    auto &workbook = app.scope().get<CsvVm>();
    if (mode == "inline")
        workbook.setLongWork(nullptr);
    QTest::qWait(300);

    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    // The status line paints what it shows; it stands for the window here.
    auto *painted = window.findChild<QWidget *>(QStringLiteral("statusLine"));
    painted->installEventFilter(&paints);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, painted, [painted] { painted->update(); });
    repaint.start(10);
    QTest::qWait(100);

    const qint64 start = clock.nsecsElapsed();
    QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("importButton")), Qt::LeftButton);
    const qint64 end = clock.nsecsElapsed();
    QTest::qWait(100);

    // The longest wait for a repaint from the click to the first repaint after the import.
    qint64 longest = 0;
    qint64 previous = start;
    for (qint64 at : paints.paints) {
        if (at <= start)
            continue;
        longest = std::max(longest, at - previous);
        previous = at;
        if (at > end)
            break;
    }
    std::printf("rows\t%lld\n", static_cast<long long>(workbook.rows().size()));
    std::printf("import_ms\t%.1f\n", double(end - start) / 1e6);
    std::printf("longest_gap_ms\t%.1f\n", double(longest) / 1e6);
    return 0;
}
