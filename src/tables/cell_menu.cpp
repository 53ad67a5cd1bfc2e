/*
 * Builds a cell's menu, runs it and returns once it has closed. Labels and enabled states are
 * settled while the menu is built, but the undo, redo and paste actions look at the field or the
 * clipboard again when chosen. Undo and redo share one rule: the field's own typing goes first,
 * and the workbook's history is used when the field has none.
 */
#include "tables/cell_menu.h"

#include "tables/cell_field.h"
#include "workbook/csv_vm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QUndoStack>

void showCellMenu(CellField &field, const QPoint &globalPosition, TranslateEnum language,
                  CsvVm &workbook, const QList<CellMenuItem> &rowItems) {
    QUndoStack &history = workbook.history();
    QPointer<CellField> target(&field);
    QMenu menu(&field);
    menu.setObjectName(QStringLiteral("cellMenu"));
    const auto add = [&menu, language](const LocalizedText &label, const QKeySequence &key,
                                       bool enabled, auto action) {
        QAction *item = menu.addAction(label.in(language));
        item->setShortcut(key);
        item->setEnabled(enabled);
        // With the menu as context, the connection ends when the menu does.
        QObject::connect(item, &QAction::triggered, &menu, action);
        return item;
    };
    const bool readOnly = field.isReadOnly();
    // The workbook's step is named where the field has no typing of its own to take back.
    const auto named = [](LocalizedText item, bool fieldFirst,
                          const std::optional<LocalizedText> &step) {
        // The label must follow the same choice as the action: naming the workbook's step while
        // the field still has typing would announce a step that isn't the one taken. Both
        // languages are extended, and the language is picked later, in add.
        if (!fieldFirst && step) {
            item.zh += QStringLiteral(" ") + step->zh;
            item.en += QStringLiteral(" ") + step->en;
        }
        return item;
    };
    add(named(TranslateExtension::menuUndo(), field.isUndoAvailable(), workbook.undoLabel()),
        QKeySequence::Undo, field.isUndoAvailable() || history.canUndo(), [target, &workbook] {
            // Asked again at the click, so the action goes by the field's state then and not by
            // the one the label was built from.
            if (target && target->isUndoAvailable())
                target->undo();
            else
                workbook.undo();
        });
    add(named(TranslateExtension::menuRedo(), field.isRedoAvailable(), workbook.redoLabel()),
        QKeySequence::Redo, field.isRedoAvailable() || history.canRedo(), [target, &workbook] {
            if (target && target->isRedoAvailable())
                target->redo();
            else
                workbook.redo();
        });
    menu.addSeparator();
    const bool selected = field.hasSelectedText();
    add(TranslateExtension::menuCut(), QKeySequence::Cut, selected && !readOnly, [target] {
        if (target)
            target->cut();
    });
    // Copying changes nothing, so unlike Cut it stays enabled in a read-only field.
    add(TranslateExtension::menuCopy(), QKeySequence::Copy, selected, [target] {
        if (target)
            target->copy();
    });
    add(TranslateExtension::menuPaste(), QKeySequence::Paste,
        !readOnly && !QGuiApplication::clipboard()->text().isEmpty(), [target] {
            // The clipboard is read afresh, as its text may have changed since the item was
            // enabled.
            if (target)
                target->pasteText(QGuiApplication::clipboard()->text());
        });
    menu.addSeparator();
    add(TranslateExtension::menuSelectAll(), QKeySequence::SelectAll, !field.text().isEmpty(),
        [target] {
            if (target)
                target->selectAll();
        });
    if (!rowItems.isEmpty())
        menu.addSeparator();
    for (const CellMenuItem &rowItem : rowItems) {
        // A menu shows one key of an item; every key that does it is named.
        QString text = rowItem.label.in(language);
        if (rowItem.keys.size() > 1) {
            QStringList keys;
            for (const QKeySequence &key : rowItem.keys)
                keys << key.toString(QKeySequence::NativeText);
            // Qt draws what follows a tab in the shortcut column, so two keys such as Ctrl+D and
            // Ctrl+E appear there as "Ctrl+D, Ctrl+E".
            text += u'\t' + keys.join(QStringLiteral(", "));
        }
        QAction *item = menu.addAction(text);
        item->setShortcuts(rowItem.keys);
        item->setEnabled(rowItem.enabled);
        QObject::connect(item, &QAction::triggered, &menu, rowItem.action);
    }
    // exec blocks until the menu closes, which keeps this local menu and the references its
    // actions captured alive while it is open.
    menu.exec(globalPosition);
}
