#pragma once

#include <QAccessible>
#include <QString>

// Gives every widget of a class the role assistive technology reads for it, which Qt 6.4 has no
// property for. An alert or a dialog is modal there too, as the prompts drawn over the window
// are, unless told it is not. Call it before a widget of the class is first asked for, as its
// constructor starts.
enum class Modality : quint8 { Modal, NotModal };
void giveAccessibleRole(const QString &className, QAccessible::Role role,
                        Modality modality = Modality::Modal);

template <typename Widget>
void giveAccessibleRole(QAccessible::Role role, Modality modality = Modality::Modal) {
    giveAccessibleRole(QString::fromLatin1(Widget::staticMetaObject.className()), role, modality);
}
