#pragma once

// Reports the times from process start to each step of a program's start and to the first
// painted frame of a widget, then ends the process. The start is a CLOCK_MONOTONIC timestamp in
// nanoseconds that the driver takes just before it spawns the process and passes in
// TEABREW_BENCH_START_NS, so that loading the libraries counts too. The frame counts as painted
// once the event loop runs again after the widget's first paint event: the backing store is
// painted and flushed within the same update request, and the queued call runs only when that
// request is done.
//
// Output: one "step milliseconds" line per marked step, in order, and "first_frame
// milliseconds" last.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace startup_steps {

struct Mark {
    const char *step;
    long long ns;
};

inline long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

inline std::array<Mark, 16> marks{};
inline std::size_t markCount = 0;

// Notes that the step named (a string literal) is done.
inline void mark(const char *step) {
    if (markCount < marks.size())
        marks[markCount++] = Mark{step, nowNs()};
}

} // namespace startup_steps

// Marks a step at a widget's first paint event.
class FirstPaintMark : public QObject {
public:
    FirstPaintMark(QWidget *watched, const char *step) : QObject(watched), _step(step) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && _step) {
            startup_steps::mark(_step);
            _step = nullptr;
            painted();
        }
        return QObject::eventFilter(watched, event);
    }

    virtual void painted() {}

private:
    const char *_step;
};

// Marks "painted" at the widget's first paint event, and reports every step once that frame is
// flushed.
class FirstFrameProbe : public FirstPaintMark {
public:
    explicit FirstFrameProbe(QWidget *watched) : FirstPaintMark(watched, "painted") {}

protected:
    void painted() override {
        QMetaObject::invokeMethod(this, &FirstFrameProbe::report, Qt::QueuedConnection);
    }

private:
    static void report() {
        const long long endNs = startup_steps::nowNs();
        const char *start = std::getenv("TEABREW_BENCH_START_NS");
        const long long startNs = start ? std::atoll(start) : 0;
        for (std::size_t i = 0; i < startup_steps::markCount; ++i)
            std::printf("%s %.3f\n", startup_steps::marks[i].step,
                        double(startup_steps::marks[i].ns - startNs) / 1e6);
        std::printf("first_frame %.3f\n", double(endNs - startNs) / 1e6);
        std::fflush(stdout);
        // Tearing the program down is not part of its start.
        std::_Exit(start ? 0 : 1);
    }
};
