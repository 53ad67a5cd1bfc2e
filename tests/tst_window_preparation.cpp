/*
 * Checks prepareWindow against an in-memory window manager that needs no real window or screen.
 * Each test builds a fresh RecordingWindowManager, sets its starting state, displays or failing
 * request, runs prepareWindow once with default WindowOptions, then inspects the return value, the
 * log and the state left behind. The log holds requests in call order, with arguments in the text,
 * so its exact strings are part of what the tests compare. Tests with a _data partner run once per
 * row, and QFETCH reads that row's columns by name.
 */
#include "app/window_preparation.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Records every request; states and displays are set by the test, and one request can fail.
class RecordingWindowManager : public WindowManager {
public:
    // Queries are logged as well as changes, so an extra state check in prepareWindow also alters
    // the sequence that stepsRunInOrder compares.
    QStringList log;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    QSize size{800, 500};
    QPoint position{0, 0};
    // The visible area starts 30 pixels down and is 30 shorter than the full 1080, so centring in
    // it gives a different y than centring in the full bounds.
    QList<DisplayInfo> screens{{QRect(0, 0, 1920, 1080), QSize(1920, 1050), QPoint(0, 30)}};
    // Held apart from screens: a test that replaces screens leaves this one at 1920x1080.
    DisplayInfo primary{QRect(0, 0, 1920, 1080), QSize(1920, 1050), QPoint(0, 30)};
    QPoint cursor{100, 100};
    // Prefix of the request that should throw; while it is empty, every request succeeds.
    QString failing;

    void waitUntilReadyToShow() override { record("waitUntilReadyToShow"); }
    void setNormalTitleBar() override { record("setNormalTitleBar"); }
    // The comma operator logs the query first and then yields the stored flag, so a failing query
    // throws before any value is returned.
    bool isFullScreen() override { return record("isFullScreen"), fullScreen; }
    // Recording comes before the state change, so a request that throws leaves the flag as it was.
    void leaveFullScreen() override { record("leaveFullScreen"), fullScreen = false; }
    bool isMaximized() override { return record("isMaximized"), maximized; }
    void unmaximize() override { record("unmaximize"), maximized = false; }
    void maximize() override { record("maximize"), maximized = true; }
    bool isMinimized() override { return record("isMinimized"), minimized; }
    void restore() override { record("restore"), minimized = false; }
    void setSize(QSize newSize) override {
        record(QStringLiteral("setSize %1x%2").arg(newSize.width()).arg(newSize.height()));
        size = newSize;
    }
    // Built from the current fields, so a call after setSize reports the new size rather than the
    // initial 800x500.
    QRect bounds() override { return record("bounds"), QRect(position, size); }
    QList<DisplayInfo> displays() override { return record("displays"), screens; }
    DisplayInfo primaryDisplay() override { return record("primaryDisplay"), primary; }
    QPoint cursorPosition() override { return record("cursorPosition"), cursor; }
    void setPosition(QPoint topLeft) override {
        record(QStringLiteral("setPosition %1,%2").arg(topLeft.x()).arg(topLeft.y()));
        position = topLeft;
    }
    void setMinimumSize(QSize minimum) override {
        record(QStringLiteral("setMinimumSize %1x%2").arg(minimum.width()).arg(minimum.height()));
    }
    void setBackgroundColor(Rgba c) override {
        // Alpha is written first, then red, green and blue; expected strings must keep that order.
        record(QStringLiteral("setBackgroundColor %1,%2,%3,%4")
                   .arg(c.alpha)
                   .arg(c.red)
                   .arg(c.green)
                   .arg(c.blue));
    }
    void show() override { record("show"); }
    void focus() override { record("focus"); }

private:
    // Logs before it may throw, so the failing request is the last entry. Matching by prefix lets
    // "setSize" catch "setSize 1024x600". The isEmpty check is needed because every string starts
    // with an empty prefix.
    void record(const QString &request) {
        log.append(request);
        if (!failing.isEmpty() && request.startsWith(failing))
            throw std::runtime_error("refused");
    }
};

} // namespace

// Lets DisplayInfo travel through QVariant-style test columns, as addColumn and QFETCH require a
// metatype. The macro has to sit at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(DisplayInfo)

class TestWindowPreparation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares the whole log, so any added, dropped or reordered request fails. The pointer at
    // 100,100 is inside the first display, so primaryDisplay is not expected. Position: x = (1920
    // - 1024) / 2 = 448, y = 30 + (1050 - 600) / 2 = 255.
    void stepsRunInOrder() {
        RecordingWindowManager manager;
        QVERIFY(prepareWindow(manager, WindowOptions()));
        QCOMPARE(
            manager.log,
            QStringList({"waitUntilReadyToShow", "setNormalTitleBar", "isFullScreen", "isMaximized",
                         "isMinimized", "setSize 1024x600", "bounds", "cursorPosition", "displays",
                         "setPosition 448,255", "setMinimumSize 1024x600",
                         "setBackgroundColor 0,0,0,0", "isMinimized", "show", "focus"}));
    }

    void abnormalWindowIsNormalisedFirst_data() {
        // clang-format off
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QStringList>("normalising");
        QTest::newRow("full screen") << true << false << false << QStringList{"leaveFullScreen"};
        QTest::newRow("maximised") << false << true << false << QStringList{"unmaximize"};
        QTest::newRow("minimised") << false << false << true << QStringList{"restore"};
        QTest::newRow("all three") << true << true << true << QStringList{"leaveFullScreen", "unmaximize", "restore"};
        // clang-format on
    }
    void abnormalWindowIsNormalisedFirst() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        QFETCH(QStringList, normalising);
        RecordingWindowManager manager;
        manager.fullScreen = fullScreen;
        manager.maximized = maximized;
        manager.minimized = minimized;
        QVERIFY(prepareWindow(manager, WindowOptions()));
        // List indexOf matches whole entries, so the size must be spelled exactly as setSize logs
        // it.
        const qsizetype sizing = manager.log.indexOf("setSize 1024x600");
        for (const QString &request : normalising) {
            const qsizetype at = manager.log.indexOf(request);
            // A missing request gives -1, hence the lower bound. Each request is only compared
            // with the sizing step, not with the other normalising requests.
            QVERIFY2(at >= 0 && at < sizing, qPrintable(request));
        }
        QVERIFY(!manager.fullScreen && !manager.maximized && !manager.minimized);
    }

    void centresOnTheDisplayUnderThePointer_data() {
        // clang-format off
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<DisplayInfo>("second");
        QTest::addColumn<QPoint>("expected");
        // Sits to the right of the first display, so its offset must be added: x = 1920 + (2560 -
        // 1024) / 2 = 2688, y = 40 + (1400 - 600) / 2 = 440.
        const DisplayInfo second{QRect(1920, 0, 2560, 1440), QSize(2560, 1400), QPoint(1920, 40)};
        QTest::newRow("pointer on the second display") << QPoint(2000, 500) << second << QPoint(2688, 440);
        QTest::newRow("pointer on no display: primary") << QPoint(-500, -500) << second << QPoint(448, 255);
        QTest::newRow("no visible size: full size") << QPoint(2000, 500) << DisplayInfo{QRect(1920, 0, 2560, 1440), std::nullopt, QPoint(1920, 0)} << QPoint(2688, 420);
        // Without a visible position the area is taken to start at 0,0 and not at the display's
        // own 1920,0, so x is just (2560 - 1024) / 2 = 768.
        QTest::newRow("no visible position: origin") << QPoint(2000, 500) << DisplayInfo{QRect(1920, 0, 2560, 1440), QSize(2560, 1440), std::nullopt} << QPoint(768, 420);
        // clang-format on
    }
    void centresOnTheDisplayUnderThePointer() {
        QFETCH(QPoint, cursor);
        QFETCH(DisplayInfo, second);
        QFETCH(QPoint, expected);
        RecordingWindowManager manager;
        manager.cursor = cursor;
        manager.screens.append(second);
        QVERIFY(prepareWindow(manager, WindowOptions()));
        QCOMPARE(manager.position, expected);
    }

    // A display too small for the window and its frame, as a 1024x600 netbook or a 2048x1200
    // screen at scale 2 with a panel: the window opens maximised at what fits.
    void aSmallDisplayOpensMaximisedAtWhatFits_data() {
        // clang-format off
        QTest::addColumn<QSize>("visible");
        QTest::addColumn<QString>("minimum");
        // The expected height is the visible height less 40, here 576 - 40 = 536, while the width
        // stays at the visible 1024.
        QTest::newRow("1024x600 with a panel") << QSize(1024, 576) << QStringLiteral("setMinimumSize 1024x536");
        QTest::newRow("1024x600, no panel") << QSize(1024, 600) << QStringLiteral("setMinimumSize 1024x560");
        QTest::newRow("800x480") << QSize(800, 480) << QStringLiteral("setMinimumSize 800x440");
        // clang-format on
    }
    void aSmallDisplayOpensMaximisedAtWhatFits() {
        QFETCH(QSize, visible);
        QFETCH(QString, minimum);
        RecordingWindowManager manager;
        // Replaces the default display. The pointer at 100,100 lies inside each row's area, so the
        // small display is the one chosen although primary is still large.
        manager.screens = {{QRect(QPoint(0, 0), visible), visible, QPoint(0, 0)}};
        QVERIFY(prepareWindow(manager, WindowOptions()));
        QVERIFY(manager.log.contains(minimum));
        // Also guards the order check below: were maximize never requested, its index of -1 would
        // still be less than that of show.
        QVERIFY(manager.maximized);
        QVERIFY(!manager.log.contains("setMinimumSize 1024x600"));
        QVERIFY(manager.log.indexOf("maximize") < manager.log.indexOf("show"));
    }

    void failingStepStopsTheRest_data() {
        // clang-format off
        QTest::addColumn<QString>("failing");
        // Each name is a prefix of a request that a default run makes; a name that never occurs
        // would let prepareWindow succeed and fail the row.
        for (const char *step : {"waitUntilReadyToShow", "setNormalTitleBar", "setSize", "displays",
                                 "setMinimumSize", "setBackgroundColor"})
            QTest::newRow(step) << QString(step);
        // clang-format on
    }
    void failingStepStopsTheRest() {
        QFETCH(QString, failing);
        RecordingWindowManager manager;
        manager.failing = failing;
        // The exception thrown by the manager must be turned into a false result inside
        // prepareWindow; one that escaped would fail the test.
        QVERIFY(!prepareWindow(manager, WindowOptions()));
        // Nothing may be requested after the failure, not even another query, since that would
        // become the last entry.
        QVERIFY(manager.log.last().startsWith(failing));
        QVERIFY(!manager.log.contains("show"));
        QVERIFY(!manager.log.contains("focus"));
    }
};

// Runs the tests without creating an application object, which suffices as the window manager is
// simulated. The moc include after it is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_APPLESS_MAIN(TestWindowPreparation)
#include "tst_window_preparation.moc"
