#pragma once

// Reports the time from process start to the first painted frame of a widget, then ends the
// process. The start is a CLOCK_MONOTONIC timestamp in nanoseconds that the driver takes just
// before it spawns the process and passes in TEABREW_BENCH_START_NS, so that loading the
// libraries counts too. The frame counts as painted once the event loop runs again after the
// widget's first paint event: the backing store is painted and flushed within the same update
// request, and the queued call runs only when that request is done.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

class FirstFrameProbe : public QObject {
public:
    explicit FirstFrameProbe(QWidget *watched) : QObject(watched) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QMetaObject::invokeMethod(this, &FirstFrameProbe::report, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const char *start = std::getenv("TEABREW_BENCH_START_NS");
        const long long startNs = start ? std::atoll(start) : 0;
        const long long nowNs = now.tv_sec * 1000000000LL + now.tv_nsec;
        std::printf("%.3f\n", double(nowNs - startNs) / 1e6);
        std::fflush(stdout);
        // Tearing the program down is not part of its start.
        std::_Exit(start ? 0 : 1);
    }

    bool _seen = false;
};
