#pragma once

#include <QThread>

#include <memory>

// On the Linux desktop the toolkit's accessibility bridge connects to the session bus the first
// time a widget reports a change, and building the window waits for that connection. This
// connects on a thread of its own while the fonts load, so that the bridge finds the connection
// made. Made right after the application object; waits for the attempt when it goes. Elsewhere
// it does nothing.
class SessionBusWarmUp {
public:
    SessionBusWarmUp();
    ~SessionBusWarmUp();

    SessionBusWarmUp(const SessionBusWarmUp &) = delete;
    SessionBusWarmUp &operator=(const SessionBusWarmUp &) = delete;

private:
    std::unique_ptr<QThread> _connecting;
};
