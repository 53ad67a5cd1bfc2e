/*
 * Answers Qt's requests for accessible interfaces from a table of class names and roles.
 * giveAccessibleRole fills the table, and roleFactory looks each class up in it and wraps a listed
 * widget in a RoleAccessible.
 */
#include "page/accessible_role.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {

QHash<QString, QAccessible::Role> &roles() {
    static QHash<QString, QAccessible::Role> byClass;
    return byClass;
}

class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (role() == QAccessible::AlertMessage || role() == QAccessible::Dialog)
            state.modal = true;
        return state;
    }
};

// Asked with the name of each class of an object in turn, from its own up.
QAccessibleInterface *roleFactory(const QString &className, QObject *object) {
    const auto found = roles().constFind(className);
    // With null, Qt goes on to its other factories and to the base class's name.
    if (found == roles().constEnd() || !object || !object->isWidgetType())
        return nullptr;
    return new RoleAccessible(static_cast<QWidget *>(object), *found);
}

} // namespace

void giveAccessibleRole(const QString &className, QAccessible::Role role) {
    // The table is empty only before the first class, so the factory is installed once.
    if (roles().isEmpty())
        QAccessible::installFactory(roleFactory);
    roles().insert(className, role);
}
