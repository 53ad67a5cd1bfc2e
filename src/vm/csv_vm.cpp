#include "vm/csv_vm.h"

#include "format/number_text.h"
#include "format/settings_layout.h"
#include "platform/file_dialogs.h"
#include "platform/text_file.h"
#include "vm/brewing_rules.h"

#include <QFileInfo>

#include <array>

namespace {

QString storedTeaText(const TeaModel &tea, TeaField field) {
    return field == TeaField::Index ? QString::number(tea.index) : tea.name;
}

// Sets or drops the pending text of one key; true when the map changed.
bool recordPending(CsvVm::PendingEdits &pending, int position, const QString &key,
                   const QString &text, bool isStored) {
    auto edits = pending.find(position);
    if (isStored) {
        if (edits == pending.end() || !edits->remove(key))
            return false;
        if (edits->isEmpty())
            pending.erase(edits);
        return true;
    }
    if (edits == pending.end())
        edits = pending.insert(position, {});
    auto edit = edits->find(key);
    if (edit != edits->end() && *edit == text)
        return false;
    edits->insert(key, text);
    return true;
}

} // namespace

CsvVm::CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent)
    : ViewModel(parent), _dialogs(dialogs), _files(files),
      _teas(std::make_shared<QList<TeaModel>>()) {}

bool CsvVm::importCsv() {
    const auto path = _dialogs.openFile(QStringLiteral("csv"));
    if (!path)
        return false;
    try {
        importFrom(*path);
    } catch (const WorkCancelled &) {
        return false;
    }
    return true;
}

void CsvVm::importFrom(const QString &path) {
    // Read, decode, parse and check everything before the workbook changes at all. The work
    // reads only the file; the workbook is changed here, once it is done.
    SettingsFile file;
    _longWork->run(QFileInfo(path).fileName(), [this, &path, &file](WorkProgress &progress) {
        const QByteArray bytes = _files.readAll(path);
        progress.throwIfCancelled();
        file = readSettingsFile(bytes, true, &progress);
        // A cancel that came while the last rows were read still holds.
        progress.throwIfCancelled();
    });

    // The tea-name store may hold the old list object: it sees it emptied.
    _teas->clear();
    _rows.clear();
    _headerRow = std::move(file.headerRow);
    _footerRow = std::move(file.footerRow);
    _titleRow = std::move(file.titleRow);
    _savedTeas = file.teas;
    _teas = std::make_shared<QList<TeaModel>>(std::move(file.teas));
    _rows = std::move(file.rows);
    // Edits and check results belong to the file they were made in; every value of this one
    // was checked as it was read.
    _modifiedValues.clear();
    _modifiedTeas.clear();
    _validity.load(int(_rows.size()), int(_savedTeas.size()), std::move(file.rowFailures));
    _importWarning = std::move(file.warning);
    _filePath = path;
    ++_importGeneration;
    notify(WorkbookChange{WorkbookChange::Kind::Reloaded, {}, {}});
}

bool CsvVm::exportToCsv() {
    const auto path = _dialogs.saveFile(QStringLiteral("pralo.csv"));
    if (!path)
        return false;
    try {
        exportTo(*path);
    } catch (const WorkCancelled &) {
        return false;
    }
    return true;
}

void CsvVm::exportTo(const QString &path) {
    // The rows stay as the file on disk holds them until the new file is there: a cancelled or
    // failed write leaves every edit pending against the text it replaces. The work only reads
    // the workbook, which nothing changes meanwhile.
    _longWork->run(QFileInfo(path).fileName(), [this, &path](WorkProgress &progress) {
        // Written piece by piece as it is made: a large file's text is never held whole.
        _files.writePiecesAtomically(path, [&](const TextFiles::PieceSink &sink) {
            writeSettingsFile(
                [&](QByteArrayView piece) {
                    progress.throwIfCancelled();
                    sink(piece);
                },
                _headerRow, teasWithEdits(), _titleRow, _rows, _footerRow, _modifiedValues);
        });
    });
    applyModifiedValues();
    clearModifiedValues();
    _savedTeas = *_teas;
    _filePath = path;
    notify(WorkbookChange{WorkbookChange::Kind::Saved, {}, {}});
}

QByteArray CsvVm::settingsFileText() const {
    return writeSettingsFile(_headerRow, *_teas, _titleRow, _rows, _footerRow);
}

QByteArray CsvVm::exportText() const {
    return writeSettingsFile(_headerRow, teasWithEdits(), _titleRow, _rows, _footerRow,
                             _modifiedValues);
}

QList<TeaModel> CsvVm::teasWithEdits() const {
    QList<TeaModel> teas = *_teas;
    for (auto edits = _modifiedTeas.cbegin(); edits != _modifiedTeas.cend(); ++edits) {
        const int position = edits.key();
        // An edit recorded against a longer file has no tea here; it stays pending.
        if (position < 0 || position >= teas.size())
            continue;
        std::optional<qint64> index;
        if (const auto text = edits->constFind(QStringLiteral("index")); text != edits->cend())
            index = readInteger(*text);
        std::optional<QString> name;
        if (const auto text = edits->constFind(QStringLiteral("name")); text != edits->cend())
            name = *text;
        teas[position] = teas.at(position).copyWith(index, name);
    }
    return teas;
}

void CsvVm::applyModifiedValues() {
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        const int position = edits.key();
        // An edit recorded against a longer file has no row here; it stays pending.
        if (position < 0 || position >= _rows.size())
            continue;
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            if (const auto field = settingsFieldOfKey(edit.key()))
                _rows.setText(position, *field, edit.value());
        }
    }
    *_teas = teasWithEdits();
}

void CsvVm::clearModifiedValues() {
    _modifiedValues.clear();
    _modifiedTeas.clear();
}

void CsvVm::markModified(int row, const QString &columnKey, const QString &text) {
    _modifiedValues[row][columnKey] = text;
}

void CsvVm::markModifiedTea(int tea, const QString &teaKey, const QString &text) {
    _modifiedTeas[tea][teaKey] = text;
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

QString CsvVm::settingsText(int row, SettingsField field) const {
    if (row < 0 || row >= _rows.size())
        return {};
    if (const auto edits = _modifiedValues.constFind(row); edits != _modifiedValues.cend()) {
        if (const auto edit = edits->constFind(fieldInfo(field).key); edit != edits->cend())
            return *edit;
    }
    return _rows.text(row, field);
}

QString CsvVm::teaText(int tea, TeaField field) const {
    if (tea < 0 || tea >= _savedTeas.size())
        return {};
    if (const auto edits = _modifiedTeas.constFind(tea); edits != _modifiedTeas.cend()) {
        if (const auto edit = edits->constFind(teaKey(field)); edit != edits->cend())
            return *edit;
    }
    return storedTeaText(_savedTeas.at(tea), field);
}

std::optional<QString> CsvVm::settingsError(int row, SettingsField field) const {
    if (_validity.settingsResult(row, field) == false)
        return fieldInfo(field).errorText;
    return std::nullopt;
}

std::optional<LocalizedText> CsvVm::teaError(int tea, TeaField field) const {
    if (field == TeaField::Index && _validity.teaIndexResult(tea) == false)
        return TranslateExtension::notWholeNumber();
    return std::nullopt;
}

void CsvVm::editSettingsCell(int row, SettingsField field, const QString &text,
                             quint64 importGeneration) {
    if (importGeneration != _importGeneration || row < 0 || row >= _rows.size())
        return;
    WorkbookChange change{WorkbookChange::Kind::Edited, {}, {}};
    const bool textChanged = recordSettingsText(row, field, text);
    const auto result = checkSettingsText(row, field, text);
    const bool resultChanged = result && storeResult(row, field, *result);
    if (textChanged || resultChanged)
        change.settingsCells.append({row, field});
    // The four times share the soaking-time budget: what one edit mends or breaks shows in all.
    if (field == SettingsField::SoakingTime || isTimeField(field)) {
        for (SettingsField other : timeFields) {
            if (other == field)
                continue;
            if (storeResult(row, other, *checkSettingsText(row, other, settingsText(row, other))))
                change.settingsCells.append({row, other});
        }
    }
    if (!change.isEmpty())
        notify(std::move(change));
}

bool CsvVm::editTeaCell(int tea, TeaField field, const QString &text, quint64 importGeneration) {
    if (importGeneration != _importGeneration || tea < 0 || tea >= _savedTeas.size() ||
        text == teaText(tea, field))
        return false;
    const bool isStored = text == storedTeaText(_savedTeas.at(tea), field);
    recordPending(_modifiedTeas, tea, teaKey(field), text, isStored);
    if (field == TeaField::Index)
        _validity.storeTeaIndexResult(tea, readInteger(text).has_value());
    notify(WorkbookChange{WorkbookChange::Kind::Edited, {}, {{tea, field}}});
    return true;
}

bool CsvVm::recordSettingsText(int row, SettingsField field, const QString &text) {
    return recordPending(_modifiedValues, row, fieldInfo(field).key, text,
                         text == _rows.text(row, field));
}

bool CsvVm::storeResult(int row, SettingsField field, bool valid) {
    return _validity.storeSettingsResult(row, field, valid);
}

void CsvVm::notify(WorkbookChange change) {
    _lastChange = std::move(change);
    notifyListeners();
}

void CsvVm::setValidity(const QString &validityKey, int row, bool valid) {
    if (validityKey == QLatin1String("index")) {
        if (!_validity.storeTeaIndexResult(row, valid))
            return;
        notify(WorkbookChange{WorkbookChange::Kind::Edited, {}, {{row, TeaField::Index}}});
        return;
    }
    const auto field = settingsFieldOfValidityKey(validityKey);
    if (!field || !storeResult(row, *field, valid))
        return;
    notify(WorkbookChange{WorkbookChange::Kind::Edited, {{row, *field}}, {}});
}

std::optional<bool> CsvVm::validity(const QString &validityKey, int row) const {
    if (validityKey == QLatin1String("index"))
        return _validity.teaIndexResult(row);
    if (const auto field = settingsFieldOfValidityKey(validityKey))
        return _validity.settingsResult(row, *field);
    return std::nullopt;
}

std::optional<bool> CsvVm::checkSettingsText(int row, SettingsField field,
                                             const QString &text) const {
    const SettingsFieldInfo &info = fieldInfo(field);
    switch (info.rule) {
    case FieldRule::Range:
        return isInRange(text, info.low, info.high);
    case FieldRule::Budget:
        return isWithinSoakingTime(row, field, text);
    case FieldRule::None:
        break;
    }
    return std::nullopt;
}

bool CsvVm::isWithinSoakingTime(int row, SettingsField edited, const QString &text) const {
    if (row < 0 || row >= _rows.size())
        return false;
    // The edited field always takes the given text, whatever is stored or pending for it.
    std::array<std::optional<Number>, 4> times;
    for (size_t at = 0; at < timeFields.size(); ++at)
        times[at] = readNumber(timeFields[at] == edited ? text : settingsText(row, timeFields[at]));
    return fitsSoakingTime(readNumber(settingsText(row, SettingsField::SoakingTime)), times);
}

bool CsvVm::isRestTime1Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, SettingsField::RestTime1, text);
}
bool CsvVm::isStirringTime1Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, SettingsField::StirringTime1, text);
}
bool CsvVm::isRestTime2Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, SettingsField::RestTime2, text);
}
bool CsvVm::isStirringTime2Valid(int row, const QString &text) const {
    return isWithinSoakingTime(row, SettingsField::StirringTime2, text);
}
