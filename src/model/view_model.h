#pragma once

#include <QObject>

// Base of the application-wide view-models: state plus one change notification. Observers
// connect to changed(); their connections go when the view-model is destroyed.
class ViewModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();

protected:
    void notifyListeners() { Q_EMIT changed(); }
};
