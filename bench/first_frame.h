#pragma once

// Reports the times from process start to each step of a program's start and to the first
// painted frame of a widget, then ends the process. The start is a CLOCK_MONOTONIC timestamp in
// nanoseconds that the driver takes just before it spawns the process and passes in
// TEABREW_BENCH_START_NS, so that loading the libraries counts too. The frame counts as painted
// once the event loop runs again after the widget's first paint event: the backing store is
// painted and flushed within the same update request, and the queued call runs only when that
// request is done.
//
// Output: one "step milliseconds cpu_milliseconds faults" line per marked step, in order, and
// "first_frame ..." last: the time since the start, the processor time the main thread has used
// by then, and the page faults the process has taken by then (a first touch of a page is among
// the dearest things a start does).

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

namespace startup_steps {

struct Mark {
    const char *step;
    long long ns;
    long long threadCpuNs;
    long faults;
};

inline long long clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

inline long long nowNs() {
    return clockNs(CLOCK_MONOTONIC);
}

inline long faultsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

inline Mark markNow(const char *step) {
    return Mark{step, nowNs(), clockNs(CLOCK_THREAD_CPUTIME_ID), faultsSoFar()};
}

inline std::array<Mark, 16> marks{};
inline std::size_t markCount = 0;

// Notes that the step named (a string literal) is done.
inline void mark(const char *step) {
    if (markCount < marks.size())
        marks[markCount++] = markNow(step);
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
        startup_steps::mark("first_frame");
        const char *start = std::getenv("TEABREW_BENCH_START_NS");
        const long long startNs = start ? std::atoll(start) : 0;
        for (std::size_t i = 0; i < startup_steps::markCount; ++i) {
            const startup_steps::Mark &mark = startup_steps::marks[i];
            std::printf("%s %.3f %.3f %ld\n", mark.step, double(mark.ns - startNs) / 1e6,
                        double(mark.threadCpuNs) / 1e6, mark.faults);
        }
        std::fflush(stdout);
        // Tearing the program down is not part of its start.
        std::_Exit(start ? 0 : 1);
    }
};
