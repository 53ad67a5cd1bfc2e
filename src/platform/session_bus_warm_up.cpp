#include "platform/session_bus_warm_up.h"

#ifdef TEABREW_HAS_QT_DBUS
#include <QDBusConnection>
#endif

SessionBusWarmUp::SessionBusWarmUp() {
#ifdef TEABREW_HAS_QT_DBUS
    // The toolkit keeps one session bus connection for the process, made by whichever thread
    // asks first; the others then find it there.
    _connecting.reset(QThread::create([] { QDBusConnection::sessionBus(); }));
    _connecting->start();
#endif
}

SessionBusWarmUp::~SessionBusWarmUp() {
    if (_connecting)
        _connecting->wait();
}
