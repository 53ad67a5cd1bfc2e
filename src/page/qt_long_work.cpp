/*
 * Hands the work to a worker thread and turns a local event loop on the calling thread until it
 * ends, so the caller still sees a blocking call. The two share the progress, the finished flag
 * and the caught exception, all locals of run, which is why the thread is joined before they go.
 */
#include "page/qt_long_work.h"

#include "page/alert_overlay.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <thread>

QtLongWork::QtLongWork(std::function<TranslateEnum()> language) : _language(std::move(language)) {}

void QtLongWork::run(const QString &label, const std::function<void(WorkProgress &)> &work) {
    if (!_host) {
        WorkProgress progress;
        work(progress);
        return;
    }
    WorkProgress progress;
    std::exception_ptr failure;
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the quit is posted: were it the other way round, the loop below could wake,
        // still read false and go back to waiting with no quit left to come.
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // First only repaints and timers, no input: most work is over before anyone would notice.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(quietMilliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    QPointer<AlertOverlay> overlay;
    QTimer poll;
    if (!finished) {
        const TranslateEnum language = _language();
        // Cancelling does not leave the loop; run returns once the work itself has returned or
        // thrown.
        const auto cancel = [&progress] { progress.cancel(); };
        overlay =
            AlertOverlay::open(_host, label, TranslateExtension::working().in(language),
                               {{TranslateExtension::cancel().in(language), cancel, true}}, cancel);
        overlay->setProgress(progress.done(), progress.total());
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (overlay)
                overlay->setProgress(progress.done(), progress.total());
        });
        poll.start(50);
        // The overlay holds the input now; the rest of the window is out of reach.
        while (!finished)
            loop.exec();
    }
    worker.join();
    if (overlay)
        overlay->closeQuietly();
    // Thrown again here, after the overlay is closed, so the caller catches it on its own thread.
    if (failure)
        std::rethrow_exception(failure);
}
