/*
 * Gives widgets an accessibility role by class name: giveAccessibleRole fills one table shared by
 * the process, and the factory looks the name up there and wraps a matching widget in an interface
 * that reports the stored role and modality.
 */
#include "page/accessible_role.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {

struct GivenRole {
    QAccessible::Role role;
    Modality modality;
};

QHash<QString, GivenRole> &roles() {
    static QHash<QString, GivenRole> byClass;
    return byClass;
}

class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, GivenRole given)
        : QAccessibleWidget(widget, given.role), _modality(given.modality) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Modality counts for these two roles alone; with others the value given has no effect.
        if (role() == QAccessible::AlertMessage || role() == QAccessible::Dialog)
            state.modal = _modality == Modality::Modal;
        return state;
    }

private:
    Modality _modality;
};

// Asked with the name of each class of an object in turn, from its own up.
QAccessibleInterface *roleFactory(const QString &className, QObject *object) {
    const auto found = roles().constFind(className);
    if (found == roles().constEnd() || !object || !object->isWidgetType())
        return nullptr;
    return new RoleAccessible(static_cast<QWidget *>(object), *found);
}

} // namespace

void giveAccessibleRole(const QString &className, QAccessible::Role role, Modality modality) {
    // An empty table marks the first registration, so the factory goes in once; naming a class
    // again replaces its entry.
    if (roles().isEmpty())
        QAccessible::installFactory(roleFactory);
    roles().insert(className, GivenRole{role, modality});
}
