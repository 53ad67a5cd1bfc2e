// The keys of the window: the table of shortcuts, the toolbar tips it gives, and the list F1
// shows.

#include "page/home_page.h"

#include "page/alert_overlay.h"
#include "tables/row_actions.h"
#include "vm/translate_vm.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>

QList<HomePage::Shortcut> HomePage::_shortcuts() {
    const auto standard = [](std::initializer_list<QKeySequence::StandardKey> keys) {
        QList<QKeySequence> all;
        for (QKeySequence::StandardKey key : keys) {
            for (const QKeySequence &binding : QKeySequence::keyBindings(key)) {
                if (!all.contains(binding))
                    all << binding;
            }
        }
        return all;
    };
    QList<QKeySequence> redoKeys = standard({QKeySequence::Redo});
#ifndef Q_OS_MACOS
    // Ctrl+Y redoes on every desktop but the Mac, whatever the platform's own binding.
    for (const QKeySequence &key :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        if (!redoKeys.contains(key))
            redoKeys << key;
    }
#endif
    QList<QKeySequence> saveAsKeys = standard({QKeySequence::SaveAs});
    // Not every platform binds Save As; Ctrl+Shift+S is what every desktop editor takes.
    if (const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_S); !saveAsKeys.contains(key))
        saveAsKeys << key;
    const auto labels = [](TranslateEnum language) { return TranslateExtension(language); };
    return {
        {standard({QKeySequence::Open}),
         {labels(TranslateEnum::zh).import(), labels(TranslateEnum::en).import()},
         &HomePage::_onImport,
         "importButton"},
        {saveAsKeys, TranslateExtension::exportAsLabel(), &HomePage::_onExport, "exportButton"},
        {standard({QKeySequence::Save}), TranslateExtension::saveInPlaceLabel(),
         &HomePage::saveInPlace, "exportButton"},
        {{QKeySequence(Qt::CTRL | Qt::Key_L)},
         TranslateExtension::switchLanguage(),
         [](HomePage &home) { home._translate.setTranslate(); },
         "translateToggle"},
        {standard({QKeySequence::Undo}), TranslateExtension::undoLabel(), &HomePage::undo},
        {redoKeys, TranslateExtension::redoLabel(), &HomePage::redo},
        {{QKeySequence(Qt::Key_F8)},
         TranslateExtension::nextFailingLabel(),
         [](HomePage &home) { home.goToFailing(true); }},
        {{QKeySequence(Qt::SHIFT | Qt::Key_F8)},
         TranslateExtension::previousFailingLabel(),
         [](HomePage &home) { home.goToFailing(false); }},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
         TranslateExtension::reviewChanges(),
         &HomePage::openReview},
        {{QKeySequence(Qt::CTRL | Qt::Key_G)},
         TranslateExtension::goToRow(),
         &HomePage::openGoToRow},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
         TranslateExtension::filterBarLabel(),
         &HomePage::openFilter},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
         TranslateExtension::diskChangedKeyLabel(),
         &HomePage::_goToDiskBar},
        {standard({QKeySequence::Find}), TranslateExtension::findLabel(),
         [](HomePage &home) { home.openFind(false); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_H)},
         TranslateExtension::replaceBarLabel(),
         [](HomePage &home) { home.openFind(true); }},
        {{QKeySequence(Qt::Key_F3)},
         TranslateExtension::nextMatchLabel(),
         [](HomePage &home) { home.findNext(true); }},
        {{QKeySequence(Qt::SHIFT | Qt::Key_F3)},
         TranslateExtension::previousMatchLabel(),
         [](HomePage &home) { home.findNext(false); }},
        {standard({QKeySequence::Close, QKeySequence::Quit}), TranslateExtension::closeLabel(),
         [](HomePage &home) { home.window()->close(); }},
        {{QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)},
         TranslateExtension::shortcutsTitle(),
         &HomePage::_showShortcuts},
    };
}

QList<HomePage::Shortcut> HomePage::_rowShortcuts() {
    // The tables' own keys, listed here; each table takes them in its cells.
    QList<Shortcut> keys;
    for (RowAction action : {RowAction::SelectRow, RowAction::InsertAbove, RowAction::Delete,
                             RowAction::DuplicateBelow, RowAction::DuplicateAbove,
                             RowAction::MoveUp, RowAction::MoveDown, RowAction::FillDown})
        keys.append({keysOf(action), labelOf(action), {}});
    keys.append({{QKeySequence(Qt::SHIFT | Qt::Key_Up), QKeySequence(Qt::SHIFT | Qt::Key_Down)},
                 labelOf(RowAction::ExtendDown),
                 {}});
    keys.append({{QKeySequence(Qt::Key_Return)}, TranslateExtension::commitDownLabel(), {}});
    keys.append(
        {{QKeySequence(Qt::SHIFT | Qt::Key_Return)}, TranslateExtension::commitUpLabel(), {}});
    keys.append({{QKeySequence(Qt::Key_Escape)}, TranslateExtension::takeBackTypingLabel(), {}});
    keys.append({{QKeySequence(Qt::Key_Menu)}, TranslateExtension::cellMenuLabel(), {}});
    return keys;
}

void HomePage::_addShortcuts() {
    // The platform's own keys where it has them; they work whatever has the focus in the window.
    for (const Shortcut &entry : _shortcuts()) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(entry.keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action = entry.action] {
            // Nothing under an open alert or a running piece of work is reached.
            if (!_alertShown())
                action(*this);
        });
    }
}

void HomePage::_showShortcuts() {
    // Every key that works, as the platform writes it.
    const TranslateEnum language = _translate.language();
    QStringList text;
    for (const Shortcut &entry : _shortcuts() + _rowShortcuts()) {
        QStringList keys;
        for (const QKeySequence &key : entry.keys)
            keys << key.toString(QKeySequence::NativeText);
        // The menu's letter marks go.
        static const QRegularExpression menuLetterMark(QStringLiteral("\\(&.\\)|&"));
        const QString label = QString(entry.label.in(language)).remove(menuLetterMark);
        text << keys.join(QStringLiteral(" / ")) + QStringLiteral("\t") + label;
    }
    _showAlert(TranslateExtension::shortcutsTitle().in(language), text.join(u'\n'));
}

void HomePage::_tipButtons() {
    // Each button tells the keys that do what it does, or the like, as the platform writes them:
    // Export's tells Save in place apart from Export to a place asked for.
    QHash<QWidget *, QStringList> tips;
    QList<QWidget *> buttons;
    for (const Shortcut &entry : _shortcuts()) {
        auto *button = entry.button ? findChild<QWidget *>(QLatin1String(entry.button)) : nullptr;
        if (!button)
            continue;
        if (!tips.contains(button))
            buttons << button;
        tips[button] << TranslateExtension::keyTip(
                            entry.label, entry.keys.constFirst().toString(QKeySequence::NativeText))
                            .in(_translate.language());
    }
    for (QWidget *button : buttons)
        button->setToolTip(tips.value(button).join(u'\n'));
}
