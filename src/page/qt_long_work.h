#pragma once

#include "i18n/translate_enum.h"
#include "platform/long_work.h"

#include <functional>

class QWidget;

// Runs long work on a thread of its own while the window keeps repainting. User input waits
// for the first 200 ms; a longer piece of work shows the file's name, a progress bar and
// Cancel over the window, which is then all that can be reached.
class QtLongWork : public LongWork {
public:
    static constexpr int quietMilliseconds = 200;

    explicit QtLongWork(std::function<TranslateEnum()> language);

    // The widget the progress covers; without one the work runs at once on the calling thread.
    void setHost(QWidget *host) { _host = host; }

    void run(const QString &label, const std::function<void(WorkProgress &)> &work) override;

private:
    std::function<TranslateEnum()> _language;
    QWidget *_host = nullptr;
};
