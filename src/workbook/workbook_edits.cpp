// Cell edits as the user makes them: typing, paste, find and replace, and taking typing back.

#include "workbook/csv_vm.h"

#include "workbook/workbook_history.h"

void CsvVm::editSettingsCell(int row, SettingsField field, const QString &text,
                             quint64 importGeneration) {
    // A row number means something only within one import. An edit begun before another file was
    // loaded carries the old generation and is dropped, or it would land in an unrelated row.
    if (importGeneration != _importGeneration || row < 0 || row >= _rows.size())
        return;
    pushCellEdit(row, field, text, _typingStep);
}

void CsvVm::pushCellEdit(int row, SettingsField field, const QString &text, int step) {
    const QString before = settingsText(row, field);
    // Text equal to what the cell shows makes no step, so the history gets no entry that undoes
    // nothing.
    if (before == text)
        return;
    // The step's first redo records the edit.
    pushStep(new SettingsCellEdit(*this, _rows.rowId(row), row, field, before, text, step));
}

// Returns whether a step was pushed: false for an outdated generation, a tea that does not exist
// or a text that is already there.
bool CsvVm::editTeaCell(int tea, TeaField field, const QString &text, quint64 importGeneration) {
    if (importGeneration != _importGeneration || tea < 0 || tea >= teaCount() ||
        text == teaText(tea, field))
        return false;
    pushStep(new TeaCellEdit(*this, _teaOrder[size_t(tea)], tea, field, teaText(tea, field), text,
                             _typingStep));
    return true;
}

bool CsvVm::takeBackSettingsTyping(int row, SettingsField field) {
    if (row < 0 || row >= _rows.size())
        return false;
    // The keystrokes since the cell was entered are one step, the latest if there was any.
    const auto *typing =
        dynamic_cast<const SettingsCellEdit *>(_history.command(_history.index() - 1));
    // Only the latest step is looked at, and it must be typing in this same row and field under
    // the current typing step. Anything done since, even elsewhere, leaves the typing in place.
    if (!typing || !typing->isTypingOf(_rows.rowId(row), field, _typingStep))
        return false;
    undo();
    return true;
}

bool CsvVm::takeBackTeaTyping(int tea, TeaField field) {
    if (tea < 0 || tea >= teaCount())
        return false;
    // A tea cell commits when asked to while it keeps the keyboard (an export, a find): each
    // commit is a step of the same typing.
    const TeaId id = _teaOrder[size_t(tea)];
    bool takenBack = false;
    while (const auto *typing =
               dynamic_cast<const TeaCellEdit *>(_history.command(_history.index() - 1))) {
        if (!typing->isTypingOf(id, field, _typingStep))
            break;
        // Each undo lowers the history's index, so the next pass sees the step before. The loop
        // ends at the first one that is not this typing, leaving older edits alone.
        undo();
        takenBack = true;
    }
    return takenBack;
}

// Lays the texts out as a block with its top left corner at the first row or tea and the given
// field, for either table. Cells falling outside are skipped and counted in the result, while the
// rest are still pasted. In a table of four columns, three cells pasted from column 2 fill columns
// 2 and 3 and leave one out.
template <typename Field>
int CsvVm::pasteCells(int first, Field field, const QList<QStringList> &texts, int count,
                      int fieldCount) {
    int leftOut = 0;
    auto *paste = new WorkbookStep(*this, TranslateExtension::pasteStep());
    for (qsizetype line = 0; line < texts.size(); ++line) {
        const QStringList &cells = texts.at(line);
        const int target = first + int(line);
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            const int column = int(field) + int(cell);
            if (target < 0 || target >= count || column >= fieldCount) {
                ++leftOut;
                continue;
            }
            // Cells that already hold the text add no edit, but are not counted as left out.
            addCellEdit(target, Field(column), cells.at(cell), paste);
        }
    }
    // All edits hang on one parent, so the paste is a single step in the history.
    pushSteps(paste);
    return leftOut;
}

int CsvVm::pasteSettings(int row, SettingsField field, const QList<QStringList> &texts) {
    return pasteCells(row, field, texts, int(_rows.size()), settingsFieldCount);
}

int CsvVm::pasteTeas(int tea, TeaField field, const QList<QStringList> &texts) {
    // The name is the last tea column, so its number plus one is how many there are.
    return pasteCells(tea, field, texts, teaCount(), int(TeaField::Name) + 1);
}

bool CsvVm::replaceInCell(const FoundCell &cell, const QString &text, const QString &with,
                          Qt::CaseSensitivity sensitivity) {
    // Only the case is given; the other options keep their defaults, so the text is found anywhere
    // in a cell and taken literally.
    return replaceInCell(cell, FindPattern(text, {sensitivity}), with);
}

qint64 CsvVm::replaceAll(const QString &text, const QString &with, Qt::CaseSensitivity sensitivity,
                         FindScope scope) {
    return replaceAll(FindPattern(text, {sensitivity}), with, scope);
}

bool CsvVm::replaceInCell(const FoundCell &cell, const FindPattern &pattern, const QString &with) {
    auto *replace = new WorkbookStep(*this, TranslateExtension::replaceStep());
    // Whether the cell changes is known before the push, as the replacement is worked out from its
    // present text.
    const bool changed = addReplacement(cell, pattern, with, replace);
    pushSteps(replace);
    return changed;
}

qint64 CsvVm::replaceAll(const FindPattern &pattern, const QString &with, FindScope scope) {
    auto *replace = new WorkbookStep(*this, TranslateExtension::replaceAllStep());
    qint64 changed = 0;
    // The cells are only gathered here: the workbook changes once the step is pushed.
    CellFinder(*this, pattern, scope).forEachMatch([&](const FoundCell &cell) {
        // Counts cells, not occurrences: replacing 85 by 90 in a cell holding 85 85 counts once.
        if (addReplacement(cell, pattern, with, replace))
            ++changed;
    });
    pushSteps(replace);
    return changed;
}

// Adds at most one edit to the parent and returns whether it did. The cell may have been found
// earlier, so its position and column are checked against the table as it is now.
bool CsvVm::addReplacement(const FoundCell &cell, const FindPattern &pattern, const QString &with,
                           WorkbookStep *parent) {
    // An empty text would be found between every two characters.
    if (pattern.findsNothing() || cell.column < 0)
        return false;
    if (cell.table == CheckedCell::Table::Teas) {
        if (cell.position < 0 || cell.position >= teaCount() || cell.column > int(TeaField::Name))
            return false;
        const auto field = TeaField(cell.column);
        const QString before = teaText(cell.position, field);
        const QString after = pattern.replaced(before, with);
        // A match alone is no change: finding Tea regardless of case and replacing it by Tea
        // leaves a cell that holds Tea as it was.
        if (after == before)
            return false;
        // The edit is handed to the parent and carries no typing step, unlike one typed into the
        // cell.
        new TeaCellEdit(*this, _teaOrder[size_t(cell.position)], cell.position, field, before,
                        after, std::nullopt, parent);
        return true;
    }
    if (cell.position < 0 || cell.position >= _rows.size() || cell.column >= settingsFieldCount)
        return false;
    const auto field = SettingsField(cell.column);
    const QString before = settingsText(cell.position, field);
    QString after = pattern.replaced(before, with);
    if (after == before)
        return false;
    new SettingsCellEdit(*this, _rows.rowId(cell.position), cell.position, field, before,
                         std::move(after), std::nullopt, parent);
    return true;
}

void CsvVm::addCellEdit(int row, SettingsField field, const QString &text, WorkbookStep *parent) {
    // Read while the paste is still being gathered, so this is the text from before all of it.
    // That holds as the old text because a paste reaches each cell once.
    const QString before = settingsText(row, field);
    if (before != text)
        new SettingsCellEdit(*this, _rows.rowId(row), row, field, before, text, std::nullopt,
                             parent);
}

void CsvVm::addCellEdit(int tea, TeaField field, const QString &text, WorkbookStep *parent) {
    const QString before = teaText(tea, field);
    if (before != text)
        new TeaCellEdit(*this, _teaOrder[size_t(tea)], tea, field, before, text, std::nullopt,
                        parent);
}
