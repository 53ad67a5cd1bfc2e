#pragma once

#include <QAccessible>
#include <QObject>

// Lookups the tables' accessible interfaces share.

// The interface of an object, or none for none.
inline QAccessibleInterface *accessibleOf(QObject *object) {
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The nearest ancestor of this type, not the object itself.
template <typename Type> Type *ancestorOf(QObject *object) {
    for (QObject *at = object ? object->parent() : nullptr; at; at = at->parent()) {
        if (auto *found = qobject_cast<Type *>(at))
            return found;
    }
    return nullptr;
}
