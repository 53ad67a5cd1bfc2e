#include "vm/csv_vm.h"

#include "format/number_text.h"
#include "format/settings_layout.h"
#include "platform/file_dialogs.h"
#include "platform/text_file.h"

#include <array>

CsvVm::CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent)
    : ViewModel(parent), _dialogs(dialogs), _files(files),
      _teas(std::make_shared<QList<TeaModel>>()) {}

bool CsvVm::importCsv() {
    const auto path = _dialogs.openFile(QStringLiteral("csv"));
    if (!path)
        return false;
    // Read, decode, parse and check everything before the workbook changes at all.
    SettingsFile file = readSettingsFile(_files.readAll(*path));

    // The tea-name store may hold the old list object: it sees it emptied.
    _teas->clear();
    _rows.clear();
    _headerRow = std::move(file.headerRow);
    _footerRow = std::move(file.footerRow);
    _titleRow = std::move(file.titleRow);
    _teas = std::make_shared<QList<TeaModel>>(std::move(file.teas));
    _rows = std::move(file.rows);
    // Edits and check results belong to the file they were made in.
    const bool pendingBefore = hasPendingEdits();
    _modifiedValues.clear();
    _modifiedTeas.clear();
    _validity.clear();
    _invalidCount = 0;
    _importedPath = *path;
    notifyListeners();
    emitIfPendingFlipped(pendingBefore);
    return true;
}

QByteArray CsvVm::settingsFileText() const {
    return writeSettingsFile(_headerRow, *_teas, _titleRow, _rows, _footerRow);
}

bool CsvVm::exportToCsv() {
    applyModifiedValues();
    const QByteArray text = settingsFileText();
    const auto path = _dialogs.saveFile(QStringLiteral("pralo.csv"));
    if (!path)
        return false;
    _files.writeAtomically(*path, text);
    clearModifiedValues();
    return true;
}

void CsvVm::applyModifiedValues() {
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        const int position = edits.key();
        // An edit recorded against a longer file has no row here; it stays pending.
        if (position < 0 || position >= _rows.size())
            continue;
        DataModel row = _rows.at(position);
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            if (const auto field = DataModel::fieldPosition(edit.key()))
                row.field(*field) = edit.value();
        }
        _rows[position] = std::move(row);
    }
    for (auto edits = _modifiedTeas.cbegin(); edits != _modifiedTeas.cend(); ++edits) {
        const int position = edits.key();
        if (position < 0 || position >= _teas->size())
            continue;
        const TeaModel &tea = _teas->at(position);
        std::optional<qint64> index;
        if (const auto text = edits->constFind(QStringLiteral("index")); text != edits->cend())
            index = readInteger(*text);
        std::optional<QString> name;
        if (const auto text = edits->constFind(QStringLiteral("name")); text != edits->cend())
            name = *text;
        (*_teas)[position] = tea.copyWith(index, name);
    }
}

void CsvVm::clearModifiedValues() {
    const bool pendingBefore = hasPendingEdits();
    _modifiedValues.clear();
    _modifiedTeas.clear();
    emitIfPendingFlipped(pendingBefore);
}

void CsvVm::markModified(int row, const QString &columnKey, const QString &text) {
    const bool pendingBefore = hasPendingEdits();
    _modifiedValues[row][columnKey] = text;
    emitIfPendingFlipped(pendingBefore);
}

void CsvVm::markModifiedTea(int tea, const QString &teaKey, const QString &text) {
    const bool pendingBefore = hasPendingEdits();
    _modifiedTeas[tea][teaKey] = text;
    emitIfPendingFlipped(pendingBefore);
}

void CsvVm::emitIfPendingFlipped(bool pendingBefore) {
    if (hasPendingEdits() != pendingBefore)
        emit pendingEditsChanged(!pendingBefore);
}

std::optional<QString> CsvVm::pendingValue(int row, const QString &columnKey) const {
    const auto edits = _modifiedValues.constFind(row);
    if (edits == _modifiedValues.cend())
        return std::nullopt;
    const auto edit = edits->constFind(columnKey);
    if (edit == edits->cend())
        return std::nullopt;
    return *edit;
}

void CsvVm::setValidity(const QString &validityKey, int row, bool valid) {
    const auto key = qMakePair(validityKey, row);
    const auto entry = _validity.find(key);
    if (entry == _validity.end()) {
        _validity.insert(key, valid);
        _invalidCount += valid ? 0 : 1;
    } else if (*entry != valid) {
        _invalidCount += valid ? -1 : 1;
        *entry = valid;
    }
    notifyListeners();
}

std::optional<bool> CsvVm::validity(const QString &validityKey, int row) const {
    const auto entry = _validity.constFind(qMakePair(validityKey, row));
    if (entry == _validity.cend())
        return std::nullopt;
    return *entry;
}

bool CsvVm::isWithinSoakingTime(int row, TimeField edited, const QString &text) const {
    if (row < 0 || row >= _rows.size())
        return false;
    const DataModel &stored = _rows.at(row);
    auto current = [&](const QString &columnKey, const QString &storedText) {
        return readNumber(pendingValue(row, columnKey).value_or(storedText));
    };
    const auto soaking = current(QStringLiteral("soakingTime"), stored.soakingTime);
    const auto edit = readNumber(text);
    // The edited field always takes the given text, whatever is stored or pending for it.
    auto value = [&](TimeField field, const char *columnKey, const QString &storedText) {
        return field == edited ? edit : current(QString::fromLatin1(columnKey), storedText);
    };
    // The sum runs in this fixed order whichever field is being edited.
    const std::array<std::optional<Number>, 4> terms = {
        value(TimeField::RestTime1, "restTime1", stored.restTime1),
        value(TimeField::RestTime2, "restTime2", stored.restTime2),
        value(TimeField::StirringTime2, "stirringTime2", stored.stirringTime2),
        value(TimeField::StirringTime1, "stirringTime1", stored.stirringTime1),
    };
    if (!soaking)
        return false;
    Number sum = Number::ofInteger(0);
    bool first = true;
    for (const auto &term : terms) {
        if (!term)
            return false;
        sum = first ? *term : addNumbers(sum, *term);
        first = false;
    }
    const auto order = compareNumbers(*soaking, sum);
    return order && *order >= 0;
}

bool CsvVm::isRestTime1Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, TimeField::RestTime1, text);
}
bool CsvVm::isStirringTime1Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, TimeField::StirringTime1, text);
}
bool CsvVm::isRestTime2Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, TimeField::RestTime2, text);
}
bool CsvVm::isStirringTime2Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, TimeField::StirringTime2, text);
}
