// What the workbook holds now: the cells' texts, marks and results, and where rows and teas
// stand.

#include "workbook/csv_vm.h"

#include "rules/brewing_rules.h"
#include "rules/number_text.h"
#include "workbook/order_changes.h"

#include <algorithm>
#include <array>

CsvVm::CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent)
    : ViewModel(parent), _dialogs(dialogs), _files(files),
      _teas(std::make_shared<QList<TeaModel>>()) {}

// Builds the list in display order: `_teaOrder` holds identities, and an identity is the tea's
// index in `_savedTeas`, which does not change when teas are moved.
QList<TeaModel> CsvVm::teasWithEdits() const {
    QList<TeaModel> teas;
    teas.reserve(qsizetype(_teaOrder.size()));
    for (TeaId id : _teaOrder) {
        TeaModel tea = _savedTeas.at(qsizetype(id));
        if (const auto edits = _modifiedTeas.constFind(id); edits != _modifiedTeas.cend()) {
            // An index that reads as no integer leaves the tea its old one.
            std::optional<qint64> index;
            if (const auto text = edits->constFind(QStringLiteral("index")); text != edits->cend())
                index = readInteger(*text);
            std::optional<QString> name;
            if (const auto text = edits->constFind(QStringLiteral("name")); text != edits->cend())
                name = *text;
            tea = tea.copyWith(index, name);
        }
        teas.append(tea);
    }
    return teas;
}

void CsvVm::refreshTeas() {
    // In place: the tea-name store and the table hold this very list.
    *_teas = teasWithEdits();
}

// Writes the pending edits into the stored rows and teas but leaves them pending; dropping them is
// up to clearModifiedValues().
void CsvVm::applyModifiedValues() {
    for (auto edits = _modifiedValues.cbegin(); edits != _modifiedValues.cend(); ++edits) {
        // An edit recorded against a longer file has no row here; it stays pending.
        if (qsizetype(edits.key()) >= _rows.knownRowCount())
            continue;
        for (auto edit = edits->cbegin(); edit != edits->cend(); ++edit) {
            // An edit under a key that names no settings field is passed over.
            if (const auto field = settingsFieldOfKey(edit.key()))
                _rows.setTextOf(edits.key(), *field, edit.value());
        }
    }
    // Has to run before the loop, which copies the edited teas from the shared list back to their
    // identities. With order {2, 0}, list entry 0 goes to saved tea 2.
    refreshTeas();
    for (size_t tea = 0; tea < _teaOrder.size(); ++tea)
        _savedTeas[qsizetype(_teaOrder[tea])] = _teas->at(qsizetype(tea));
}

// Does not rebuild the shared tea list. After applyModifiedValues() that list already agrees with
// the saved teas.
void CsvVm::clearModifiedValues() {
    _modifiedValues.clear();
    _modifiedTeas.clear();
}

void CsvVm::markModified(int row, const QString &columnKey, const QString &text) {
    // A row that does not exist has no identity to keep the edit under.
    if (row < 0 || row >= _rows.size())
        return;
    // Kept by identity, so the edit stays with its row when positions shift. The text is not
    // compared with the stored one: typing the stored text again still counts as an edit.
    _modifiedValues[_rows.rowId(row)][columnKey] = text;
}

void CsvVm::markModifiedTea(int tea, const QString &teaKey, const QString &text) {
    if (tea < 0 || tea >= teaCount())
        return;
    _modifiedTeas[_teaOrder[size_t(tea)]][teaKey] = text;
    // Tea edits show in the shared list at once; settings edits need no such step, as they are
    // looked up on reading.
    refreshTeas();
}

// An edit to empty text gives an empty string, while a cell without an edit gives nullopt.
std::optional<QString> CsvVm::pendingValue(int row, const QString &columnKey) const {
    if (row < 0 || row >= _rows.size())
        return std::nullopt;
    const auto edits = _modifiedValues.constFind(_rows.rowId(row));
    if (edits == _modifiedValues.cend())
        return std::nullopt;
    const auto edit = edits->constFind(columnKey);
    if (edit == edits->cend())
        return std::nullopt;
    return *edit;
}

// A row out of range reads as empty text, which a caller cannot tell from an empty cell.
QString CsvVm::settingsText(int row, SettingsField field) const {
    if (row < 0 || row >= _rows.size())
        return {};
    const RowId id = _rows.rowId(row);
    if (const auto edits = _modifiedValues.constFind(id); edits != _modifiedValues.cend()) {
        if (const auto edit = edits->constFind(fieldInfo(field).key); edit != edits->cend())
            return *edit;
    }
    return _rows.textOf(id, field);
}

// Gives the edit as typed, even where teasWithEdits() cannot use it: an index edited to "x" reads
// "x" here, while the list keeps the old number.
QString CsvVm::teaText(int tea, TeaField field) const {
    if (tea < 0 || tea >= teaCount())
        return {};
    const TeaId id = _teaOrder[size_t(tea)];
    if (const auto edits = _modifiedTeas.constFind(id); edits != _modifiedTeas.cend()) {
        if (const auto edit = edits->constFind(teaKey(field)); edit != edits->cend())
            return *edit;
    }
    return _savedTeas.at(qsizetype(id)).text(field);
}

// Gives the stored text that a pending edit covers, not the edit itself; nullopt means that the
// cell has no edit.
std::optional<QString> CsvVm::settingsChangedFrom(int row, SettingsField field) const {
    if (row < 0 || row >= _rows.size())
        return std::nullopt;
    const RowId id = _rows.rowId(row);
    const auto edits = _modifiedValues.constFind(id);
    if (edits == _modifiedValues.cend() || !edits->contains(fieldInfo(field).key))
        return std::nullopt;
    return _rows.textOf(id, field);
}

std::optional<QString> CsvVm::teaChangedFrom(int tea, TeaField field) const {
    if (tea < 0 || tea >= teaCount())
        return std::nullopt;
    const TeaId id = _teaOrder[size_t(tea)];
    const auto edits = _modifiedTeas.constFind(id);
    if (edits == _modifiedTeas.cend() || !edits->contains(teaKey(field)))
        return std::nullopt;
    return _savedTeas.at(qsizetype(id)).text(field);
}

bool CsvVm::isNewRow(int row) const {
    if (row < 0 || row >= _rows.size())
        return false;
    const RowId id = _rows.rowId(row);
    // Identities from `_fileRowCount` on count as new; a lower one does only if listed in
    // `_unwrittenRows`, which must stay sorted for the binary search.
    return qsizetype(id) >= _fileRowCount ||
           std::binary_search(_unwrittenRows.cbegin(), _unwrittenRows.cend(), id);
}

bool CsvVm::isNewTea(int tea) const {
    if (tea < 0 || tea >= teaCount())
        return false;
    const TeaId id = _teaOrder[size_t(tea)];
    // `_unwrittenTeas` must stay sorted, too.
    return qsizetype(id) >= _fileTeaCount ||
           std::binary_search(_unwrittenTeas.cbegin(), _unwrittenTeas.cend(), id);
}

// A linear search through the order, so callers that may know the place should go through
// positionOfTea().
std::optional<int> CsvVm::teaPosition(TeaId id) const {
    const auto at = std::find(_teaOrder.cbegin(), _teaOrder.cend(), id);
    if (at == _teaOrder.cend())
        return std::nullopt;
    return int(at - _teaOrder.cbegin());
}

std::optional<QString> CsvVm::settingsError(int row, SettingsField field) const {
    // Comparing the optional with false holds only for a stored failure; a cell without a result
    // gives no error. The rule is dereferenced unchecked, so a failure may be stored only for a
    // field that has one.
    if (_validity.settingsResult(row, field) == false)
        return ruleOf(field)->errorText();
    return std::nullopt;
}

std::optional<LocalizedText> CsvVm::teaError(int tea, TeaField field) const {
    if (field == TeaField::Index && _validity.teaIndexResult(tea) == false)
        return TranslateExtension::notWholeNumber();
    return std::nullopt;
}

// For the key "index" `row` is a tea's position, for the others a settings row. Listeners are told
// only when the store call returns true.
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

// An unknown key gives nullopt, just like a cell that has no result yet.
std::optional<bool> CsvVm::validity(const QString &validityKey, int row) const {
    if (validityKey == QLatin1String("index"))
        return _validity.teaIndexResult(row);
    if (const auto field = settingsFieldOfValidityKey(validityKey))
        return _validity.settingsResult(row, *field);
    return std::nullopt;
}

std::optional<bool> CsvVm::checkSettingsText(int row, SettingsField field,
                                             const QString &text) const {
    const BrewingRule *rule = ruleOf(field);
    // No rule gives nullopt, which is neither a pass nor a failure.
    if (!rule)
        return std::nullopt;
    // A value rule needs no row: a text checked for a row not (or no longer) there still gets
    // its answer.
    if (rule->isPerValue())
        return rule->passes([&text](SettingsField) { return text; });
    return passesWith(row, *rule, field, text);
}

// Runs a rule as if `text` were already in the edited field, with the row's other fields as they
// read now, pending edits before stored texts. A row that is not there fails.
bool CsvVm::passesWith(int row, const BrewingRule &rule, SettingsField edited,
                       const QString &text) const {
    if (row < 0 || row >= _rows.size())
        return false;
    // The row's pending edits are looked up once for its texts.
    const RowId id = _rows.rowId(row);
    const auto edits = _modifiedValues.constFind(id);
    // The edited field always takes the given text, whatever is stored or pending for it.
    return rule.passes([&](SettingsField field) -> QString {
        if (field == edited)
            return text;
        if (edits != _modifiedValues.cend()) {
            if (const auto edit = edits->constFind(fieldInfo(field).key); edit != edits->cend())
                return *edit;
        }
        return _rows.textOf(id, field);
    });
}

// These four need a row, unlike checkSettingsText() with a rule on a single value: a row out of
// range is invalid whatever the text.
bool CsvVm::isRestTime1Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::RestTime1), SettingsField::RestTime1, text);
}
bool CsvVm::isStirringTime1Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::StirringTime1), SettingsField::StirringTime1,
                      text);
}
bool CsvVm::isRestTime2Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::RestTime2), SettingsField::RestTime2, text);
}
bool CsvVm::isStirringTime2Valid(int row, const QString &text) const {
    return passesWith(row, *ruleOf(SettingsField::StirringTime2), SettingsField::StirringTime2,
                      text);
}

std::vector<CsvVm::RowId> CsvVm::rowOrderNow() const {
    if (const auto order = _rows.order())
        return *order;
    // No order kept means that rows stand by identity: three rows give {0, 1, 2}.
    std::vector<RowId> order(size_t(_rows.size()));
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = RowId(row);
    return order;
}

std::vector<CsvVm::RowId> CsvVm::savedRowOrder() const {
    if (_savedRowOrder)
        return *_savedRowOrder;
    // Counts the file's rows, not the present ones, so rows added since are left out: with 3 in
    // the file and one appended, this gives {0, 1, 2} against {0, 1, 2, 3} now.
    std::vector<RowId> order(size_t(_rows.fileRowCount()));
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = RowId(row);
    return order;
}

OrderChanges CsvVm::rowChanges() const {
    // The last argument counts the identities known, not the rows present, since both orders hold
    // identities.
    return {rowOrderNow(), savedRowOrder(), size_t(_rows.knownRowCount())};
}

OrderChanges CsvVm::teaChanges() const {
    // `_savedTeas` is indexed by identity, so its size bounds the identities in both orders.
    return {_teaOrder, _savedTeaOrder, size_t(_savedTeas.size())};
}

// The hint is only a guess at the position and is checked first. If row 7 has moved from 4 to 5,
// hint 4 fails the test and the lookup gives 5; a row that has no position gives -1.
int CsvVm::positionOfRow(RowId id, int hint) const {
    if (hint >= 0 && hint < _rows.size() && _rows.rowId(hint) == id)
        return hint;
    const auto position = _rows.position(id);
    return position ? int(*position) : -1;
}

int CsvVm::positionOfTea(TeaId id, int hint) const {
    // A correct hint spares the linear search in teaPosition().
    if (hint >= 0 && hint < teaCount() && _teaOrder[size_t(hint)] == id)
        return hint;
    return teaPosition(id).value_or(-1);
}
