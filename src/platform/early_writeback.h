#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

// Sends a large file to storage while it is still being written. Saving waits until the whole
// file is on storage before it takes the old one's place; on storage that is flushed in one go
// (a virtual disk whose host flushes its own cache), that wait grows with everything written
// since the last flush. So each stretch of some megabytes is asked to be written out as soon as
// it is written, and a thread of its own flushes what has been written every few stretches: the
// final flush is left with the last few megabytes.
class EarlyWriteback {
public:
    // The handle of the file being written; it must stay open until finish().
    explicit EarlyWriteback(int handle) : _handle(handle) {}
    ~EarlyWriteback() { stop(); }
    EarlyWriteback(const EarlyWriteback &) = delete;
    EarlyWriteback &operator=(const EarlyWriteback &) = delete;

    // Bytes appended to the file.
    void wrote(qint64 bytes);
    // Waits for the flush asked for last; gives the error of one that failed (0 when none did),
    // which the final flush may no longer report, so that the file must not take the old one's
    // place.
    int finish();

private:
    void askForFlush();
    void flushWhenAsked();
    void stop();

    int _handle;
    qint64 _written = 0;
    qint64 _started = 0;
    qint64 _flushAskedAt = 0;
    std::thread _flusher;
    std::mutex _mutex;
    std::condition_variable _asked;
    bool _flushWanted = false;
    bool _stopping = false;
    int _failure = 0;
};
