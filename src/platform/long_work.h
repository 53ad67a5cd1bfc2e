#pragma once

#include <QString>

#include <atomic>
#include <exception>
#include <functional>

// Thrown inside a long piece of work once the user asked to stop it.
class WorkCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "the work was cancelled"; }
};

// How far a long piece of work has come, and whether the user asked to stop it. The work sets
// and asks it from its own thread; whoever shows it reads it from another.
class WorkProgress {
public:
    void setTotal(qint64 total) { _total = total; }
    void setDone(qint64 done) { _done = done; }
    qint64 total() const { return _total; }
    qint64 done() const { return _done; }

    void cancel() { _cancelled = true; }
    bool cancelled() const { return _cancelled; }
    // Throws WorkCancelled once cancel() was called; the work asks now and then.
    void throwIfCancelled() const {
        if (_cancelled)
            throw WorkCancelled();
    }

private:
    std::atomic<qint64> _total{0};
    std::atomic<qint64> _done{0};
    std::atomic<bool> _cancelled{false};
};

// Runs a long piece of work to its end and rethrows what it threw. Where a window is shown the
// work runs off the user-interface thread while the window keeps repainting, with a progress
// bar and Cancel; meanwhile nothing else may change what the work reads.
class LongWork {
public:
    virtual ~LongWork() = default;
    virtual void run(const QString &label, const std::function<void(WorkProgress &)> &work) = 0;
};

// Runs the work at once on the calling thread: without a window, and in tests.
class InlineWork : public LongWork {
public:
    void run(const QString &, const std::function<void(WorkProgress &)> &work) override {
        WorkProgress progress;
        work(progress);
    }
};
