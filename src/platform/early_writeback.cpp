/*
 * Counts the bytes written and, at set distances, starts their write-out or wakes a thread that
 * flushes the file. The writer calls wrote() after each write and finish() at the end. The mutex
 * guards the two flags and the failure that both threads share.
 */
#include "platform/early_writeback.h"

#include <cerrno>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Each stretch this long is asked to be written out once it is written.
constexpr qint64 writeStretch = qint64(8) << 20;
// What is written between flushes: a small file is flushed once, by the save itself.
constexpr qint64 flushStretch = qint64(16) << 20;

} // namespace

void EarlyWriteback::wrote(qint64 bytes) {
    _written += bytes;
#if defined(Q_OS_LINUX) && defined(SYNC_FILE_RANGE_WRITE)
    if (_handle < 0)
        return;
    // With writes of 5 MiB, the second asks for bytes 0 to 10 MiB; the fourth asks for 10 to 20
    // and also for a flush.
    if (_written - _started >= writeStretch) {
        sync_file_range(_handle, off_t(_started), off_t(_written - _started),
                        SYNC_FILE_RANGE_WRITE);
        _started = _written;
    }
    if (_written - _flushAskedAt >= flushStretch) {
        _flushAskedAt = _written;
        askForFlush();
    }
#endif
}

int EarlyWriteback::finish() {
    stop();
    // Needs no lock, as the thread has been joined.
    return _failure;
}

void EarlyWriteback::askForFlush() {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping)
            return;
        _flushWanted = true;
    }
    // Started at the first request, so a small file costs no thread.
    if (!_flusher.joinable())
        _flusher = std::thread([this] { flushWhenAsked(); });
    _asked.notify_one();
}

void EarlyWriteback::flushWhenAsked() {
#if defined(Q_OS_LINUX)
    std::unique_lock<std::mutex> lock(_mutex);
    while (true) {
        _asked.wait(lock, [this] { return _flushWanted || _stopping; });
        // A wanted flush goes before stopping, so the last one asked for is still done.
        if (!_flushWanted)
            return;
        _flushWanted = false;
        // Unlocked while flushing, so that wrote() need not wait; requests made meanwhile merge
        // into one more round.
        lock.unlock();
        const int failure = ::fdatasync(_handle) == 0 ? 0 : errno;
        lock.lock();
        // The first failure is kept; a later success does not clear it.
        if (_failure == 0)
            _failure = failure;
    }
#endif
}

void EarlyWriteback::stop() {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _asked.notify_one();
    if (_flusher.joinable())
        _flusher.join();
}
