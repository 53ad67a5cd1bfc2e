/*
 * Holds the program's messages, each built on request as a LocalizedText that carries a Chinese
 * and an English half, so the choice of language can wait until the text is shown. Unchanging
 * texts pass through both or fixed, texts with values through formatted, and methods that take
 * another LocalizedText join Chinese with Chinese and English with English. The non-static methods
 * return one plain string or table for the language in _language instead, picked by position. The
 * lasting data are constant tables and number locales, so the methods can be called in any order.
 */
#include "i18n/translate_enum.h"

#include <QLocale>
#include <QStringList>

#include <cerrno>

#include <utility>

// The test is a plain two-way choice, so any value other than zh comes out under the en name. A
// third language would need a branch here besides a third entry in each of the tables that
// position indexes.
QString toString(TranslateEnum language) {
    return language == TranslateEnum::zh ? QStringLiteral("TranslateEnum.zh")
                                         : QStringLiteral("TranslateEnum.en");
}

namespace {

// The result is used directly as an index into arrays of two, Chinese first and English second.
// The enum must therefore keep zh at 0 and en at 1; swapping them would swap the languages, and
// another value would read past the arrays.
int position(TranslateEnum language) {
    return static_cast<int>(language);
}

// Decodes both literals as UTF-8, so they must be compiled in that encoding. Nothing is filled in
// here: a percent sign reaches the reader as it stands, which mergeGitOption needs for its %O %A
// %B %P.
LocalizedText both(const char *zh, const char *en) {
    return LocalizedText{QString::fromUtf8(zh), QString::fromUtf8(en)};
}

// A text that is the same in both display languages.
LocalizedText fixed(const char *text) {
    // A Chinese text passed here is also what an English display shows, as with
    // exportRefusedTitle, exportRefusedContent and exportRefusedButton.
    return both(text, text);
}

// What a settings rule says when a value fails it: the fixed text under the field in the grid,
// and the command line's English sentence.
struct RuleTexts {
    // Compared as a whole with the key the caller passes, so it must match that key letter for
    // letter.
    const char *validityKey;
    // Serves twice: fieldErrorText returns it whatever the display language, and fieldFails uses
    // it as the Chinese half of its sentence.
    const char *fixed;
    // Ends without a full stop, because fieldFails goes on with the failing value and closes the
    // sentence itself.
    const char *english;
};

// The limits are spelled out in the texts and are not taken from the code that checks the values.
// A changed limit has to be changed here in both languages, and again in waterTemperatureRule,
// soakingTimeRule and totalWaterRule, or the messages will disagree.
constexpr RuleTexts rangeRuleTexts[] = {
    {"waterTemp", "溫度：80~99度", "The water temperature must be 80 to 99 degrees"},
    {"soaking", "時間：1~3000s", "The soaking time must be 1 to 3000 s"},
    {"totalWater", "總水量：100~5000cc", "The total water must be 100 to 5000 cc"},
};
// Kept out of the table because it is not found by key: ruleTexts returns it when no range entry
// matches.
constexpr RuleTexts budgetRuleTexts = {
    "", "不可超過浸泡時間", "The rest and stirring times must fit within the soaking time"};

// Searches the range entries in order and falls back to the time budget, so it has an answer for
// every key. A misspelt range key is not reported but gets the budget texts. The reference points
// at a constant with static lifetime, so the caller may keep it.
const RuleTexts &ruleTexts(const QString &validityKey) {
    for (const RuleTexts &texts : rangeRuleTexts) {
        if (validityKey == QLatin1String(texts.validityKey))
            return texts;
    }
    // Several rest and stirring fields share this one rule, and this fallback spares the table an
    // entry for each.
    return budgetRuleTexts;
}

// Numbers become strings before they are filled in, so that formatted can use the form of
// QString::arg that takes several strings at once. QString::number adds no group separators: 12000
// stays 12000, unlike the counts that go through a QLocale below.
QString asText(int value) {
    return QString::number(value);
}
QString asText(qint64 value) {
    return QString::number(value);
}
// Hands back the argument itself without a copy. The reference is used up within the expression in
// formatted, while the caller's string, even a temporary one, is still alive.
const QString &asText(const QString &value) {
    return value;
}

// All placeholders are filled at once, so a "%2" inside a path is left alone.
template <typename... Args>
LocalizedText formatted(const char *zh, const char *en, const Args &...args) {
    // Both templates get the same arguments, matched by placeholder number and not by position, so
    // a translation may put %2 before %1. Each template should use the same set of numbers, since
    // arg matches the arguments to the numbers it finds in ascending order. For the path
    // "a%2.csv", cannotRead keeps the name whole, where chained arg calls would put the reason
    // into it.
    return LocalizedText{QString::fromUtf8(zh).arg(asText(args)...),
                         QString::fromUtf8(en).arg(asText(args)...)};
}

} // namespace

// In this array and the three after it the Chinese text comes first and the English second, the
// order position and the fixed indexes 0 and 1 in indexTitle and nameTitle count on.
const char *const TranslateExtension::_import[2] = {"匯入", "Import"};
const char *const TranslateExtension::_export[2] = {"匯出", "Export"};
const char *const TranslateExtension::_name[2] = {"名稱", "Name"};
const char *const TranslateExtension::_indexName[2] = {"順序", "Index"};

// Returns a table from the Chinese titles used in a file to the titles shown in the given
// language. Both tables are built on the first call, whichever language it asks for, and are then
// shared by reference for the rest of the run.
const QHash<QString, QString> &TranslateExtension::_zhToEn(TranslateEnum language) {
    // The Chinese text is the lookup key and must equal the file's title exactly. The line breaks
    // in the English titles are kept for callers that take the table itself; columnTitle turns
    // them into spaces.
    static const std::pair<const char *, const char *> table[] = {
        {"煮茶設定", "Tea Brewing\nSettings"},
        {"注水溫度", "Water\ntemperature"},
        {"浸泡時間", "Soaking\ntime"},
        {"總注水量", "Total water\ninjection volume"},
        {"靜置時間1", "Steeping\ntime 1"},
        {"攪拌時間1", "Stirring\ntime 1"},
        {"靜置時間2", "Steeping\ntime 2"},
        {"攪拌時間2", "Stirring\ntime 2"},
        {"茶種", "Tea\nTypes"},
        {"名稱", "Name"},
    };
    // The order of the two initialisers is the order of the languages in position: the first
    // builds the Chinese table, the second the English one.
    static const QHash<QString, QString> maps[2] = {
        [] {
            // Maps each title to itself, so a caller can look a title up the same way in either
            // language instead of treating Chinese as a special case.
            QHash<QString, QString> map;
            for (const auto &[zh, en] : table)
                map.insert(QString::fromUtf8(zh), QString::fromUtf8(zh));
            return map;
        }(),
        [] {
            // Has the same keys as the Chinese table because both are filled from the same rows; a
            // title added there is known in both languages at once.
            QHash<QString, QString> map;
            for (const auto &[zh, en] : table)
                map.insert(QString::fromUtf8(zh), QString::fromUtf8(en));
            return map;
        }(),
    };
    // The reference stays valid because the tables are static, and a caller can read them but not
    // change them.
    return maps[position(language)];
}

QString TranslateExtension::import() const {
    return QString::fromUtf8(_import[position(_language)]);
}
// The trailing underscore is needed because export is a C++ keyword.
QString TranslateExtension::export_() const {
    return QString::fromUtf8(_export[position(_language)]);
}
QString TranslateExtension::name() const {
    return QString::fromUtf8(_name[position(_language)]);
}
QString TranslateExtension::indexName() const {
    return QString::fromUtf8(_indexName[position(_language)]);
}
// Picks the table for the language of this object, while columnTitle asks for the English one by
// name because it needs both languages at once.
const QHash<QString, QString> &TranslateExtension::zhToEn() const {
    return _zhToEn(_language);
}

LocalizedText TranslateExtension::importFailed() {
    return both("匯入失敗", "Import failed");
}
LocalizedText TranslateExtension::exportFailed() {
    return both("匯出失敗", "Export failed");
}
LocalizedText TranslateExtension::ok() {
    return both("確定", "OK");
}
LocalizedText TranslateExtension::discard() {
    return both("放棄", "Discard");
}
LocalizedText TranslateExtension::cancel() {
    return both("取消", "Cancel");
}
LocalizedText TranslateExtension::discardBeforeImport() {
    return both("有尚未匯出的修改，要放棄並匯入其他檔案嗎？",
                "Some edits have not been exported. Discard them and import another file?");
}
LocalizedText TranslateExtension::discardBeforeClose() {
    return both("有尚未匯出的修改，要放棄並關閉嗎？",
                "Some edits have not been exported. Discard them and close?");
}
LocalizedText TranslateExtension::noPage() {
    return both("找不到這個頁面", "There is no such page.");
}

// This text and the two after it go through fixed, so the refusal of an export reads the same in
// both display languages. Changing one of them to both would leave a dialog with mixed languages.
LocalizedText TranslateExtension::exportRefusedTitle() {
    return fixed("輸入錯誤");
}
LocalizedText TranslateExtension::exportRefusedContent() {
    return fixed("請確認所有欄位輸入正確後再匯出");
}
LocalizedText TranslateExtension::exportRefusedButton() {
    return fixed("確定");
}
// Not localized: the result is the Chinese text for either language. A key that names no range
// rule gets the budget text, so the caller has to sort out fields without such a rule, like the
// tea index, which fieldFails handles separately.
QString TranslateExtension::fieldErrorText(const QString &validityKey) {
    return QString::fromUtf8(ruleTexts(validityKey).fixed);
}

// Has no full stop, because fieldFails starts its sentence with this text for a tea index and adds
// the value after it.
LocalizedText TranslateExtension::notWholeNumber() {
    return both("須為整數", "Must be a whole number");
}

// Only the count chooses between the two English sentences; the row and cell are those of the
// first failing value in both. With 3 values, row 7, cell 2 and the water temperature the English
// half is "3 values fail; the first is row 7, cell 2 (Water temperature)".
LocalizedText TranslateExtension::valuesFail(qint64 count, int row, int cell,
                                             const LocalizedText &title) {
    // Converted once and used in both halves. All four values go into one arg call as strings, so
    // a title that contains a percent sign and a digit is not filled a second time.
    const QString number = QString::number(count);
    return LocalizedText{
        QString::fromUtf8("%1 個數值不符，第一個在第 %2 列第 %3 格（%4）")
            .arg(number, QString::number(row), QString::number(cell), title.zh),
        QString::fromUtf8(count == 1 ? "%1 value fails: row %2, cell %3 (%4)"
                                     : "%1 values fail; the first is row %2, cell %3 (%4)")
            .arg(number, QString::number(row), QString::number(cell), title.en)};
}
LocalizedText TranslateExtension::exportedTo(const QString &path) {
    return formatted("已匯出至 %1", "Exported to %1", path);
}
LocalizedText TranslateExtension::previousFailing() {
    return both("上一個", "Previous");
}
LocalizedText TranslateExtension::undoLabel() {
    return both("復原", "Undo");
}
LocalizedText TranslateExtension::redoLabel() {
    return both("重做", "Redo");
}
LocalizedText TranslateExtension::nextFailingLabel() {
    return both("下一個不符的數值", "Next failing value");
}
LocalizedText TranslateExtension::previousFailingLabel() {
    return both("上一個不符的數值", "Previous failing value");
}
LocalizedText TranslateExtension::nothingToExport() {
    return both("尚無可匯出的內容：請先匯入設定檔。",
                "Nothing to export yet: import a settings file first.");
}
LocalizedText TranslateExtension::onlyCsvFiles() {
    return both("只能匯入 .csv 檔案。", "Only .csv files can be imported.");
}
// What a step of the history did, for the Undo and Redo items; counted in rows or teas.
namespace {
// Only English needs two forms, as the Chinese text does not change with the number. Every count
// but 1 takes the plural, zero included: 1 gives "Insert 1 row" and 0 gives "Insert 0 rows". All
// three templates must contain %1.
LocalizedText counted(const char *zh, const char *one, const char *many, int count) {
    return formatted(zh, count == 1 ? one : many, count);
}
} // namespace
LocalizedText TranslateExtension::cellEditStep() {
    return both("編輯儲存格", "Edit cell");
}
LocalizedText TranslateExtension::pasteStep() {
    return both("貼上", "Paste");
}
// This step and the other counted ones are phrased as a bare action, so that they also read well
// behind the prefixes that undoneStep and redoneStep put in front, as in "Undone: Insert 3 rows".
LocalizedText TranslateExtension::insertRowsStep(int rows) {
    return counted("插入 %1 列", "Insert %1 row", "Insert %1 rows", rows);
}
LocalizedText TranslateExtension::duplicateRowsStep(int rows) {
    return counted("複製 %1 列", "Duplicate %1 row", "Duplicate %1 rows", rows);
}
LocalizedText TranslateExtension::removeRowsStep(int rows) {
    return counted("刪除 %1 列", "Delete %1 row", "Delete %1 rows", rows);
}
LocalizedText TranslateExtension::moveRowsStep(int rows) {
    return counted("移動 %1 列", "Move %1 row", "Move %1 rows", rows);
}
LocalizedText TranslateExtension::fillDownStep(int rows) {
    return counted("向下填滿 %1 列", "Fill down %1 row", "Fill down %1 rows", rows);
}
LocalizedText TranslateExtension::insertTeasStep(int teas) {
    return counted("插入 %1 種茶", "Insert %1 tea", "Insert %1 teas", teas);
}
LocalizedText TranslateExtension::duplicateTeasStep(int teas) {
    return counted("複製 %1 種茶", "Duplicate %1 tea", "Duplicate %1 teas", teas);
}
LocalizedText TranslateExtension::removeTeasStep(int teas) {
    return counted("刪除 %1 種茶", "Delete %1 tea", "Delete %1 teas", teas);
}
LocalizedText TranslateExtension::moveTeasStep(int teas) {
    return counted("移動 %1 種茶", "Move %1 tea", "Move %1 teas", teas);
}
// Explains the limit by the file layout: without one integer in row 2 the file could not be read
// back, so the last tea has to stay.
LocalizedText TranslateExtension::lastTeaStays() {
    return both("至少要保留一種茶：設定檔的第 2 列需要至少一個整數順序。",
                "At least one tea must stay: row 2 of a settings file needs at least one "
                "integer index.");
}

// What the keys and the cells' menu do to rows and teas.
LocalizedText TranslateExtension::selectRowAction() {
    return both("選取整列", "Select the row");
}
LocalizedText TranslateExtension::extendSelectionAction() {
    return both("延伸選取範圍", "Extend the selection");
}
// The row actions use the letters I, D, L, B, M, N, F and O, and the editing items further down
// use U, R, T, C, P and A. They are all different and are the same in both languages. A letter
// used twice in one menu would only move between the two items instead of choosing one.
LocalizedText TranslateExtension::insertAboveAction() {
    return both("在上方插入(&I)", "&Insert above");
}
LocalizedText TranslateExtension::deleteRowsAction() {
    return both("刪除(&D)", "&Delete");
}
// The letter is L and not D, because D already belongs to Delete; for the same reason the variant
// for above uses B.
LocalizedText TranslateExtension::duplicateBelowAction() {
    return both("複製到下方(&L)", "Dup&licate below");
}
LocalizedText TranslateExtension::duplicateAboveAction() {
    return both("複製到上方(&B)", "Duplicate a&bove");
}
LocalizedText TranslateExtension::moveUpAction() {
    return both("上移(&M)", "&Move up");
}
LocalizedText TranslateExtension::moveDownAction() {
    return both("下移(&N)", "Move dow&n");
}
LocalizedText TranslateExtension::fillDownAction() {
    return both("向下填滿(&F)", "&Fill down");
}
// Has no marked letter, like cutRowsAction, unlike the neighbouring menu texts; an ampersand would
// show as a character wherever the text is not used as a menu or button label.
LocalizedText TranslateExtension::copyRowsAction() {
    return both("複製所選的列", "Copy the selected rows");
}
LocalizedText TranslateExtension::cutRowsAction() {
    return both("剪下所選的列", "Cut the selected rows");
}
LocalizedText TranslateExtension::insertCopiedAboveAction() {
    return both("在上方插入複製的列(&O)", "Insert c&opied rows above");
}
LocalizedText TranslateExtension::selectedRow() {
    return both("已選取", "selected");
}
// A finished message with a full stop in English, in contrast to the step names above, which have
// none because they are put into longer texts.
LocalizedText TranslateExtension::rowsCopied(int rows) {
    return formatted("已複製 %1 列", rows == 1 ? "%1 row copied." : "%1 rows copied.", rows);
}

// The cells' own menu; the letter after & chooses an item from the keyboard.
LocalizedText TranslateExtension::menuUndo() {
    // Repeats the wording of undoLabel with a marked letter. The two are kept apart so that the
    // ampersand does not turn up in places that show the label as plain text; a change of wording
    // belongs in both.
    return both("復原(&U)", "&Undo");
}
LocalizedText TranslateExtension::menuRedo() {
    return both("重做(&R)", "&Redo");
}
LocalizedText TranslateExtension::menuCut() {
    return both("剪下(&T)", "Cu&t");
}
LocalizedText TranslateExtension::menuCopy() {
    return both("複製(&C)", "&Copy");
}
LocalizedText TranslateExtension::menuPaste() {
    return both("貼上(&P)", "&Paste");
}
LocalizedText TranslateExtension::menuSelectAll() {
    return both("全選(&A)", "Select &All");
}
LocalizedText TranslateExtension::closeLabel() {
    return both("關閉視窗", "Close the window");
}
LocalizedText TranslateExtension::onlyOneCsvFile() {
    return both("只能匯入一個 .csv 檔案。", "Only one .csv file can be imported at a time.");
}
// Starts from the title as the file has it, which becomes the Chinese half unchanged. Only the
// English half is looked up, so a title that is not in the table shows as it stands in both
// languages.
LocalizedText TranslateExtension::columnTitle(const QString &fileTitle) {
    // The second argument is the fallback for an unknown title; without it the English half would
    // be empty.
    QString english = _zhToEn(TranslateEnum::en).value(fileTitle, fileTitle);
    // Titles in the table are broken over two lines, but these texts stand inside sentences:
    // "Total water\ninjection volume" becomes "Total water injection volume". Line breaks in an
    // unknown title are replaced too, in the English half only.
    return LocalizedText{fileTitle, english.replace(u'\n', u' ')};
}
// Takes both entries by their fixed index, not through position, because the result carries both
// languages whatever _language holds. nameTitle does the same.
LocalizedText TranslateExtension::indexTitle() {
    return LocalizedText{QString::fromUtf8(_indexName[0]), QString::fromUtf8(_indexName[1])};
}
LocalizedText TranslateExtension::nameTitle() {
    return LocalizedText{QString::fromUtf8(_name[0]), QString::fromUtf8(_name[1])};
}
// Counts the values that had no cell to go to, not the ones that were pasted. The singular differs
// in its verb as well as its noun, so two whole sentences are kept instead of a joined ending.
LocalizedText TranslateExtension::pasteLeftOut(int texts) {
    return formatted("有 %1 個貼上的值超出表格，已略過",
                     texts == 1 ? "%1 pasted value fell outside the grid and was left out."
                                : "%1 pasted values fell outside the grid and were left out.",
                     texts);
}
LocalizedText TranslateExtension::working() {
    return both("處理中…", "Working…");
}
LocalizedText TranslateExtension::switchLanguage() {
    return both("切換語言", "Switch language");
}
// Joins the parts instead of filling a template, so neither the label nor the key names are
// searched for placeholders. The Chinese half gets full-width brackets without a space, the
// English half a space and plain brackets: "Undo (Ctrl+Z)".
LocalizedText TranslateExtension::keyTip(const LocalizedText &label, const QString &keys) {
    return LocalizedText{label.zh + QString::fromUtf8("（") + keys + QString::fromUtf8("）"),
                         label.en + QStringLiteral(" (") + keys + QStringLiteral(")")};
}
LocalizedText TranslateExtension::saveInPlaceLabel() {
    return both("儲存到最後匯入或寫入的檔案", "Save to the file last imported or written");
}
LocalizedText TranslateExtension::exportAsLabel() {
    return both("匯出到選擇的位置", "Export to a place you choose");
}
// The three options for finding use W, X and S as their letters, again the same in both languages
// and different from one another.
LocalizedText TranslateExtension::findWholeCell() {
    return both("整格相符(&W)", "&Whole cell");
}
LocalizedText TranslateExtension::findRegularExpression() {
    return both("規則運算式(&X)", "Regular e&xpression");
}
LocalizedText TranslateExtension::findInSelectedRows() {
    return both("只在選取的列(&S)", "In the &selected rows");
}
// The reason is one string and appears unchanged in both halves, so it keeps whatever language the
// caller got it in. It may quote the pattern, and formatted does not fill placeholders inside it.
LocalizedText TranslateExtension::badPattern(const QString &reason) {
    return formatted("規則運算式有誤：%1", "The regular expression is not valid: %1", reason);
}
// The singular is decided on the number itself, before it becomes text. The text has group
// separators: 12345 gives "12,345 rows selected".
LocalizedText TranslateExtension::rowsSelected(qint64 rows) {
    // The locale is fixed to English so that the separators do not depend on the user's system,
    // and the Chinese half uses them too. Being static, it is built on the first call and reused.
    static const QLocale grouped(QLocale::English);
    return formatted("已選取 %1 列", rows == 1 ? "%1 row selected" : "%1 rows selected",
                     grouped.toString(rows));
}
LocalizedText TranslateExtension::sortAscending() {
    return both("依此欄由小到大排序列", "Sort rows by this column, ascending");
}
LocalizedText TranslateExtension::sortDescending() {
    return both("依此欄由大到小排序列", "Sort rows by this column, descending");
}
// Groups the digits in the same way as rowsSelected, so the name in the history shows a large
// number as the selection did.
LocalizedText TranslateExtension::sortRowsStep(qint64 rows) {
    static const QLocale grouped(QLocale::English);
    return formatted("排序 %1 列", rows == 1 ? "Sort %1 row" : "Sort %1 rows",
                     grouped.toString(rows));
}
LocalizedText TranslateExtension::cellMenuLabel() {
    return both("儲存格選單：依此欄排序、篩選、列的操作",
                "The cell's menu: sort by its column, filter, the row actions");
}
LocalizedText TranslateExtension::filterBarLabel() {
    return both("篩選列", "Filter rows");
}
LocalizedText TranslateExtension::filterFailing() {
    return both("有不符數值的列", "Rows with a failing value");
}
LocalizedText TranslateExtension::filterChanged() {
    return both("有變更的列", "Rows with a change");
}
LocalizedText TranslateExtension::filterFound() {
    return both("有符合搜尋的列", "Rows with a find match");
}
LocalizedText TranslateExtension::filterColumnEquals() {
    return both("欄位等於", "Column equals");
}
LocalizedText TranslateExtension::filterColumnBetween() {
    return both("欄位介於", "Column between");
}
LocalizedText TranslateExtension::filterValue() {
    return both("值", "Value");
}
LocalizedText TranslateExtension::filterUpTo() {
    return both("到", "and");
}
LocalizedText TranslateExtension::filterApply() {
    return both("套用", "Apply");
}
LocalizedText TranslateExtension::filterShowAll() {
    return both("顯示全部", "Show all");
}
// The noun follows the total and not the number shown: 1 of 20 gives "Showing 1 of 20 rows", while
// 0 of 1 gives "Showing 0 of 1 row".
LocalizedText TranslateExtension::showingRows(qint64 shown, qint64 total) {
    static const QLocale grouped(QLocale::English);
    return formatted("顯示 %1 列，共 %2 列",
                     total == 1 ? "Showing %1 of %2 row" : "Showing %1 of %2 rows",
                     grouped.toString(shown), grouped.toString(total));
}
// Takes both times as text, so the caller decides how they are written. When the sum cannot be
// made, budgetUnknown is the text to use instead.
LocalizedText TranslateExtension::budgetUse(const QString &used, const QString &soaking) {
    return formatted("用了 %1 秒，共 %2 秒", "uses %1 of %2 s", used, soaking);
}
LocalizedText TranslateExtension::budgetName() {
    return both("時間預算", "Time budget");
}
LocalizedText TranslateExtension::budgetUnknown() {
    return both("時間無法計算", "the times cannot be added up");
}
LocalizedText TranslateExtension::commitDownLabel() {
    return both("確定並移到下一列", "Enter the text and go down a row");
}
LocalizedText TranslateExtension::commitUpLabel() {
    return both("確定並移到上一列", "Enter the text and go up a row");
}
LocalizedText TranslateExtension::takeBackTypingLabel() {
    return both("取消這一格的輸入", "Take back the typing in the cell");
}
// The two numbers are filled in first and the column title last. Chained calls work here because
// digits cannot form a placeholder, and no call follows that could fill one inside the title. Keep
// the title last if another value is added.
LocalizedText TranslateExtension::cellName(int row, int cell, const LocalizedText &column) {
    return LocalizedText{
        QString::fromUtf8("第 %1 列第 %2 格，%3").arg(row).arg(cell).arg(column.zh),
        QStringLiteral("Row %1, cell %2, %3").arg(row).arg(cell).arg(column.en)};
}
LocalizedText TranslateExtension::settingsTableName() {
    return both("煮茶設定", "Brewing settings");
}
LocalizedText TranslateExtension::shortcutsTitle() {
    return both("快捷鍵", "Keyboard shortcuts");
}
LocalizedText TranslateExtension::nextFailing() {
    return both("下一個", "Next");
}
LocalizedText TranslateExtension::changedWas(const QString &before) {
    return formatted("已變更，原為「%1」", "changed, was %1", before);
}
LocalizedText TranslateExtension::newRow() {
    return both("新增", "new");
}
LocalizedText TranslateExtension::findMatch() {
    return both("符合尋找的文字", "matches the text found");
}
LocalizedText TranslateExtension::allValuesPass() {
    return both("所有值皆通過檢查", "All values pass");
}
LocalizedText TranslateExtension::wrappedToFirstFailing() {
    return both("已回到第一個錯誤值", "Went back to the first failing value.");
}
LocalizedText TranslateExtension::wrappedToLastFailing() {
    return both("已回到最後一個錯誤值", "Went back to the last failing value.");
}
LocalizedText TranslateExtension::goToRow() {
    return both("跳至列", "Go to row");
}
// The bounds come from the caller because the number of settings rows changes with the file; both
// are part of the allowed range as the text shows it.
LocalizedText TranslateExtension::goToRowPrompt(int first, int last) {
    return LocalizedText{QString::fromUtf8("列號（%1–%2）").arg(first).arg(last),
                         QStringLiteral("Row number (%1–%2)").arg(first).arg(last)};
}
LocalizedText TranslateExtension::noSuchRow(const QString &typed, int first, int last) {
    return LocalizedText{
        QString::fromUtf8("沒有第 %1 列：設定列為第 %2 到 %3 列").arg(typed).arg(first).arg(last),
        QStringLiteral("There is no row %1: the settings rows are %2 to %3.")
            .arg(typed)
            .arg(first)
            .arg(last)};
}
LocalizedText TranslateExtension::reviewChanges() {
    return both("檢視變更", "Review changes");
}
LocalizedText TranslateExtension::reviewChoice() {
    return both("檢視…", "Review...");
}
// The number stands in brackets after a plural heading, so this text and failingTab need no
// separate singular.
LocalizedText TranslateExtension::changesTab(qint64 entries) {
    return formatted("變更（%1）", "Changes (%1)", entries);
}
LocalizedText TranslateExtension::failingTab(qint64 entries) {
    return formatted("錯誤值（%1）", "Failing values (%1)", entries);
}
LocalizedText TranslateExtension::revertChange() {
    return both("還原這項", "Revert");
}
LocalizedText TranslateExtension::revertAllChanges() {
    return both("全部還原", "Revert all");
}
LocalizedText TranslateExtension::matchCount(qint64 count) {
    return formatted("共 %1 個符合", count == 1 ? "%1 match" : "%1 matches", count);
}
LocalizedText TranslateExtension::replaceBarLabel() {
    return both("尋找並取代", "Find and replace");
}
LocalizedText TranslateExtension::nextMatchLabel() {
    return both("下一個符合", "Next match");
}
LocalizedText TranslateExtension::previousMatchLabel() {
    return both("上一個符合", "Previous match");
}
LocalizedText TranslateExtension::closeBar() {
    return both("關閉", "Close");
}

// Path and reason are both outside text, so they are filled in together. The reason is a single
// string and is the same in both halves; use a LocalizedText reason, as the second cannotWrite
// does, when it exists in two languages.
LocalizedText TranslateExtension::cannotRead(const QString &path, const QString &reason) {
    return formatted("無法讀取檔案 %1：%2", "Cannot read the file %1: %2", path, reason);
}
LocalizedText TranslateExtension::cannotWrite(const QString &path, const QString &reason) {
    return formatted("無法寫入檔案 %1：%2", "Cannot write the file %1: %2", path, reason);
}
// Gives each half the reason in its own language, which suits a result of systemReason. It calls
// arg with both strings at once, for the same reason as formatted: a path may contain a percent
// sign and a digit.
LocalizedText TranslateExtension::cannotWrite(const QString &path, const LocalizedText &reason) {
    return LocalizedText{QString::fromUtf8("無法寫入檔案 %1：%2").arg(path, reason.zh),
                         QStringLiteral("Cannot write the file %1: %2").arg(path, reason.en)};
}
// Pairs Qt's text for a system error code with a Chinese one from the table. The code has to be
// saved by the caller right after the failed call, since later calls may overwrite errno.
LocalizedText TranslateExtension::systemReason(int error) {
    struct Reason {
        int error;
        const char *zh;
    };
    // Only the Chinese texts are kept here, as the system supplies the other half. The codes are
    // written by name because their numbers differ between platforms.
    static const Reason reasons[] = {
        {ENOSPC, "裝置上已無剩餘空間"},
        {EDQUOT, "已超出磁碟配額"},
        {EFBIG, "檔案過大"},
        {EIO, "輸入／輸出錯誤"},
        {EROFS, "唯讀的檔案系統"},
        {EACCES, "權限不足"},
        {EPERM, "不允許此操作"},
        {ENOENT, "沒有此檔案或目錄"},
        {ENOTDIR, "路徑中有一段不是目錄"},
        {EISDIR, "這是一個目錄"},
        {ELOOP, "符號連結的層數過多"},
        {ENAMETOOLONG, "檔名過長"},
        {EPIPE, "管道的另一端已關閉"},
        {EBUSY, "裝置或資源忙碌中"},
        {ENXIO, "沒有此裝置或位址"},
        {EMFILE, "開啟的檔案過多"},
    };
    // Fetched before the search because both outcomes need it, the match for one half and the
    // fallback for both.
    const QString english = qt_error_string(error);
    for (const Reason &reason : reasons) {
        if (reason.error == error)
            return LocalizedText{QString::fromUtf8(reason.zh), english};
    }
    // A code that is not in the table still gets a useful reason: the system's text fills both
    // halves instead of leaving the Chinese one empty.
    return LocalizedText{english, english};
}
// The English half starts with a small letter, so it reads on after a program name or another
// prefix. The reason is appended and is not searched for placeholders.
LocalizedText TranslateExtension::cannotWriteStandardOutput(const LocalizedText &reason) {
    return LocalizedText{QString::fromUtf8("無法寫入標準輸出：") + reason.zh,
                         QStringLiteral("cannot write standard output: ") + reason.en};
}
// Names two different positions: a row of the table and a line of the text file. They can differ,
// since a quoted cell may contain line breaks. The marker is shown as it was read.
LocalizedText TranslateExtension::mergeConflict(int row, qint64 line, const QString &marker) {
    return formatted("第 %1 列是未解決的合併衝突：第 %2 行是衝突標記「%3」",
                     "Row %1 is an unresolved merge conflict: line %2 is the marker \"%3\".", row,
                     line, marker);
}
LocalizedText TranslateExtension::notUtf8() {
    return both("檔案不是有效的 UTF-8 文字", "The file is not valid UTF-8 text.");
}
// The minimum of 5 is part of the text, here, in tooFewRowsLfLineEnds and in tooFewRowsRule, so
// all three have to follow a change of the layout.
LocalizedText TranslateExtension::tooFewRows(int rows) {
    return formatted("檔案至少需要 5 列，但只有 %1 列",
                     "The file needs at least 5 rows but has %1.", rows);
}
// Says the same as tooFewRows but adds the likely cause: where only CR LF ends a row, a file with
// LF alone counts as far fewer rows than a text editor shows.
LocalizedText TranslateExtension::tooFewRowsLfLineEnds(int rows) {
    return formatted(
        "檔案至少需要 5 列，但只有 %1 列：各列以單獨的 LF 結尾，是試算表與資料工具的寫法。",
        "The file needs at least 5 rows but has %1: its rows end with LF alone, as "
        "spreadsheets and data tools write them.",
        rows);
}
// The form of the English text depends on the number of cells, the second argument; the row is a
// position and has no plural.
LocalizedText TranslateExtension::rowPadded(int row, qint64 cells) {
    return formatted("第 %1 列結尾有 %2 個空白儲存格，是試算表補齊各列所加的。",
                     cells == 1 ? "Row %1 ends with %2 empty cell, as spreadsheets pad rows."
                                : "Row %1 ends with %2 empty cells, as spreadsheets pad rows.",
                     row, cells);
}
LocalizedText TranslateExtension::teaIndexInQuotes(int row, int cell) {
    return formatted("第 %1 列第 %2 格的茶葉順序加上了引號，是為每格都加引號的工具所寫。",
                     "Row %1, cell %2 holds a tea index in quotes, as tools that quote every cell "
                     "write it.",
                     row, cell);
}
// In this layout the last row holds text only, so a number there is taken as the sign that the
// closing row is absent and a settings row stands in its place.
LocalizedText TranslateExtension::lastRowLeftOut(int row) {
    return formatted(
        "最後一列（第 %1 列）含有數字：檔案結尾的空白列被省略了，試算表會省略空白的最後一列。",
        "Row %1, the last row, holds numbers: the empty row that closed the file was "
        "left out, as spreadsheets leave out an empty last row.",
        row);
}
// Adds a second sentence to a finished refusal. The refusal must end with its own full stop, as
// tooFewRowsLfLineEnds, rowPadded, teaIndexInQuotes and lastRowLeftOut do; the English half then
// needs the leading space, the Chinese half does not.
LocalizedText TranslateExtension::readsFromSpreadsheet(const LocalizedText &refusal) {
    return LocalizedText{
        refusal.zh + QString::fromUtf8("以試算表與資料工具的寫法讀入則可讀取。"),
        refusal.en + QStringLiteral(" Read as spreadsheets and data tools write files, it fits.")};
}
// A separate sentence, because the option exists on the command line only. The editor asks one of
// the questions below instead, with readItChoice as the answer that accepts.
LocalizedText TranslateExtension::fromSpreadsheetWay() {
    return both("請加上 --from-spreadsheet 讀入。", "Read it with --from-spreadsheet.");
}
// Each of the four questions names the one departure from the format that was found and what
// reading the file would do about it, so they have to match what readFromSpreadsheet reports
// afterwards.
LocalizedText TranslateExtension::paddedRowsQuestion() {
    return both("此檔案由試算表或資料工具寫成：各列以空白儲存格補齊。要捨去補齊的儲存格後讀入嗎？",
                "This file was written by a spreadsheet or data tool: its rows are padded with "
                "empty cells. Read it without the padding?");
}
LocalizedText TranslateExtension::lfRowEndsQuestion() {
    return both("此檔案由試算表或資料工具寫成：各列以單獨的 LF 結尾。要以 LF 作為列尾讀入嗎？",
                "This file was written by a spreadsheet or data tool: its rows end with LF "
                "alone. Read it with LF as a row end?");
}
LocalizedText TranslateExtension::quotedIndexesQuestion() {
    return both("此檔案由試算表或資料工具寫成：茶葉順序加上了引號。要當作數字讀入嗎？",
                "This file was written by a spreadsheet or data tool: its tea indexes are in "
                "quotes. Read them as numbers?");
}
LocalizedText TranslateExtension::lastRowQuestion() {
    return both("此檔案由試算表或資料工具寫成：結尾的空白列被省略了。要補回該列後讀入嗎？",
                "This file was written by a spreadsheet or data tool: its empty last row was "
                "left out. Read it with that row put back?");
}
LocalizedText TranslateExtension::readItChoice() {
    return both("讀入", "Read it");
}
// Builds one sentence from the parts that apply and leaves out those whose count is zero or whose
// flag is false. With 3 LF rows and 1 quoted index the English half is "Read as spreadsheets and
// data tools write files: 3 rows ended with LF alone and are written with CR LF; 1 tea index in
// quotes was read as a number."
LocalizedText TranslateExtension::readFromSpreadsheet(qint64 lfRows, qint64 paddingCells,
                                                      qint64 paddedRows, qint64 quotedIndexes,
                                                      bool lastRowRestored) {
    // The two lists grow in step, so testing one of them for emptiness is enough.
    QStringList zh;
    QStringList en;
    // Adds to both lists at once, which keeps the parts of the two languages in the same order and
    // number.
    const auto add = [&](const LocalizedText &part) {
        zh << part.zh;
        en << part.en;
    };
    if (lfRows > 0)
        add(formatted("%1 列以 LF 結尾，寫出時改為 CR LF",
                      lfRows == 1 ? "%1 row ended with LF alone and is written with CR LF"
                                  : "%1 rows ended with LF alone and are written with CR LF",
                      lfRows));
    // Only the number of dropped cells decides whether this part appears; the number of rows is
    // used for the wording alone.
    if (paddingCells > 0) {
        // Four sentences are needed because two counts vary on their own: the cells decide the
        // first noun and the verb, the rows decide the second noun.
        const char *english =
            paddingCells == 1 ? (paddedRows == 1 ? "%1 empty cell padding %2 row was dropped"
                                                 : "%1 empty cell padding %2 rows was dropped")
                              : (paddedRows == 1 ? "%1 empty cells padding %2 row were dropped"
                                                 : "%1 empty cells padding %2 rows were dropped");
        // The Chinese text names the rows first, as %2, and the cells second, as %1. The arguments
        // therefore stay in the order cells, rows for both languages.
        add(formatted("捨去了補齊 %2 列的 %1 個空白儲存格", english, paddingCells, paddedRows));
    }
    if (quotedIndexes > 0)
        add(formatted("%1 個加上引號的茶葉順序當作數字讀入",
                      quotedIndexes == 1 ? "%1 tea index in quotes was read as a number"
                                         : "%1 tea indexes in quotes were read as numbers",
                      quotedIndexes));
    if (lastRowRestored)
        add(both("補回了被省略的結尾空白列", "the empty last row that was left out was put back"));
    // Nothing was out of the ordinary, so there is nothing to tell. The caller gets two empty
    // strings and should test for that before showing a note.
    if (zh.isEmpty())
        return {};
    // The parts carry no full stop of their own, because the separators and the closing stop are
    // added here. A new part must keep to that.
    return LocalizedText{QString::fromUtf8("以試算表與資料工具的寫法讀入：") +
                             zh.join(QString::fromUtf8("；")) + QString::fromUtf8("。"),
                         QStringLiteral("Read as spreadsheets and data tools write files: ") +
                             en.join(QStringLiteral("; ")) + QLatin1Char('.')};
}
// Lists the same four allowances that readFromSpreadsheet reports and that the editor asks about,
// so a fifth one would have to be added in all three places.
LocalizedText TranslateExtension::fromSpreadsheetOption() {
    return both("以試算表與資料工具的寫法讀入：單獨的 LF 也當作列尾，捨去補齊各列的空白儲存格，"
                "加上引號的茶葉順序當作數字，補回被省略的結尾空白列；寫出時用本格式（CR LF）",
                "Reads the file as spreadsheets and data tools write it: LF alone ends a row "
                "too, the empty cells that pad rows are dropped, tea indexes in quotes are read "
                "as numbers and an empty last row that was left out is put back; writes CR LF");
}
LocalizedText TranslateExtension::noteLabel() {
    return both("備註", "note");
}
LocalizedText TranslateExtension::numberInTextRow(int row, int cell) {
    return formatted("第 %1 列第 %2 格是數字，這一列只能有文字",
                     "Row %1, cell %2 is a number; this row may hold text only.", row, cell);
}
LocalizedText TranslateExtension::notInteger(int row, int cell) {
    return formatted("第 %1 列第 %2 格不是整數", "Row %1, cell %2 is not an integer.", row, cell);
}
// The English sentence names the teas, %2, before the cells, %1, while the arguments keep the
// order of the Chinese text. Only the number of cells changes the noun: 1 gives "1 cell", and 0 or
// 2 give "cells".
LocalizedText TranslateExtension::nameRowTooShort(int nameCells, int teas) {
    return formatted("第 3 列只有 %1 格，少於第 2 列的 %2 種茶",
                     nameCells == 1 ? "Row 3 needs a name for each of the %2 teas of row 2 but "
                                      "has only %1 cell."
                                    : "Row 3 needs a name for each of the %2 teas of row 2 but "
                                      "has only %1 cells.",
                     nameCells, teas);
}
LocalizedText TranslateExtension::numberAtTeaName(int row, int cell) {
    return formatted("第 %1 列第 %2 格是數字，茶名必須是文字",
                     "Row %1, cell %2 is a number; a tea name must be text.", row, cell);
}
// The 8 in this text also stands in settingsRowTooShortRule, and reviewCellsDropped speaks of the
// cells after the eighth; the three have to agree.
LocalizedText TranslateExtension::settingsRowTooShort(int row, int cells) {
    return formatted("第 %1 列只有 %2 格，設定列至少需要 8 格",
                     "Row %1 is a settings row and needs at least 8 cells but has only %2.", row,
                     cells);
}
// For the case where the open quote is the reason a file is refused. unclosedQuoteWarning covers
// the case where reading goes on and the cell takes in the rest of the file.
LocalizedText TranslateExtension::unclosedQuote(int row, int cell) {
    return formatted("第 %1 列第 %2 格的引號沒有結束",
                     "Row %1, cell %2 opens a quote that is never closed.", row, cell);
}
LocalizedText TranslateExtension::unclosedQuoteWarning(int row, int cell) {
    return formatted("第 %1 列第 %2 格的引號沒有結束，之後的內容都算在這一格裡",
                     "Row %1, cell %2 opens a quote that is never closed; the rest of the file is "
                     "read as that cell.",
                     row, cell);
}
// The row named is the last real row, not one that the quote would start, so the number points to
// something the user can find.
LocalizedText TranslateExtension::loneQuoteAfterLastRow(int row) {
    return formatted("最後一列（第 %1 列）之後只有一個引號，不成一列，已略去",
                     "A lone quote follows row %1, the last row; it starts no row and is left "
                     "out.",
                     row);
}
LocalizedText TranslateExtension::ownerNotKept() {
    return both("檔案已取代，但無法保留原本的擁有者，現在屬於寫入它的使用者",
                "The file was replaced, but its owner could not be kept; it now belongs to the "
                "user who wrote it.");
}

// Neighbouring literals are joined without anything between them, so each line needs its own line
// break. The columns are lined up with spaces for a fixed-width terminal, where a Chinese
// character takes two columns. The exit statuses are repeated in the descriptions of the single
// commands and should be changed there as well.
LocalizedText TranslateExtension::commandLineUsage() {
    return both(
        "用法：\n"
        "  teabrew [檔案]                  開啟編輯器，並匯入檔案\n"
        "                                  （亦接受 Qt 的選項：-style、-reverse 等）\n"
        "  teabrew check 檔案...           檢查檔案；每個問題一行：檔案:行:欄: 說明\n"
        "  teabrew normalize 輸入 [-o 輸出]  寫出匯入後不經修改再匯出的內容\n"
        "  teabrew normalize --check|--in-place 檔案...\n"
        "                                  確認或改寫為標準格式\n"
        "  teabrew diff 舊檔 新檔          逐格比較兩個檔案，並說明新值是否符合規則\n"
        "  teabrew merge 原本 我方 對方 [-o 輸出]\n"
        "                                  逐格三方合併，亦可作為 git 的合併驅動程式\n"
        "  teabrew show 檔案               每格一行，供 git 的 textconv 使用\n"
        "  teabrew --help | --version\n"
        "各命令的說明：teabrew 命令 --help\n"
        "結束碼：0 全部通過，1 有數值或格式不符（diff：兩檔不同），2 用法錯誤或無法讀寫檔案。\n",
        "Usage:\n"
        "  teabrew [FILE]                  start the editor, with FILE imported (Qt's\n"
        "                                  own options too: -style, -reverse ...)\n"
        "  teabrew check FILE...           check files; one line per finding:\n"
        "                                  FILE:LINE:COL: message\n"
        "  teabrew normalize IN [-o OUT]   write what importing IN and exporting it without\n"
        "                                  edits writes (standard output without -o)\n"
        "  teabrew normalize --check|--in-place FILE...\n"
        "                                  tell whether files are in canonical form, or\n"
        "                                  rewrite them so\n"
        "  teabrew diff OLD NEW            compare two files cell by cell, with what the\n"
        "                                  rules say of each new value\n"
        "  teabrew merge BASE OURS THEIRS [-o OUT]\n"
        "                                  merge three versions cell by cell; also git's\n"
        "                                  merge driver\n"
        "  teabrew show FILE               one line per cell, for git's textconv\n"
        "  teabrew --help | --version\n"
        "Each command's options: teabrew COMMAND --help\n"
        "Exit status: 0 all pass, 1 a value or the layout fails (diff: the files differ), "
        "2 a usage, read or write error.\n");
}
// Puts the broken rule and the value together for the command line. A water temperature of 79
// gives "The water temperature must be 80 to 99 degrees (is "79").", where the closing bracket and
// stop come from here and not from the rule.
LocalizedText TranslateExtension::fieldFails(const QString &validityKey, const QString &value) {
    // Starts with the rule for tea indexes, the one kind of value that ruleTexts does not know;
    // the next step replaces it for all other keys.
    LocalizedText rule = notWholeNumber();
    // The index has to be kept away from ruleTexts, whose fallback would call a wrong index a
    // breach of the time budget.
    if (validityKey != QLatin1String("index")) {
        const RuleTexts &texts = ruleTexts(validityKey);
        rule = both(texts.fixed, texts.english);
    }
    // The value is filled into the added part before the two are joined, so arg does not search
    // the text of the rule.
    return LocalizedText{rule.zh + QString::fromUtf8("（現為「%1」）").arg(value),
                         rule.en + QStringLiteral(" (is \"%1\").").arg(value)};
}
LocalizedText TranslateExtension::warningLabel() {
    return both("警告", "warning");
}
LocalizedText TranslateExtension::unknownCommand(const QString &argument) {
    return formatted("不明的命令或選項：%1", "Unknown command or option: %1", argument);
}
LocalizedText TranslateExtension::unknownCommandName(const QString &word) {
    return formatted("teabrew：不明的命令 %1", "teabrew: unknown command %1", word);
}
// The finding is set in brackets in the middle of the sentence. The English half begins with a
// small letter, so it needs something in front of it, such as the name of the file.
LocalizedText TranslateExtension::baselineCountsAsEmpty(const LocalizedText &finding) {
    return LocalizedText{
        QString::fromUtf8("不是可讀的設定檔（%1），視為沒有任何問題，新檔案的每個問題都算是新的")
            .arg(finding.zh),
        QStringLiteral("it does not read as a settings file (%1), so it counts as having no "
                       "findings and every finding of the new file is new.")
            .arg(finding.en)};
}
LocalizedText TranslateExtension::cannotStartWithTwoFiles() {
    return both("編輯器一次只能開啟一個檔案", "The editor opens one file at a time.");
}
// Puts the column in brackets, where cellName puts it after a comma. The title is again filled in
// last, after the numbers.
LocalizedText TranslateExtension::findingPlace(int row, int cell, const LocalizedText &column) {
    return LocalizedText{
        QString::fromUtf8("第 %1 列第 %2 格（%3）").arg(row).arg(cell).arg(column.zh),
        QStringLiteral("Row %1, cell %2 (%3)").arg(row).arg(cell).arg(column.en)};
}
// The second line starts with seven spaces, the width of "Usage: " in usageLabel, so that both
// forms line up below each other in English. The synopses of normalize, diff and merge are
// indented in the same way.
LocalizedText TranslateExtension::checkSynopsis() {
    return both(
        "teabrew check [選項] 檔案...\n       teabrew check --baseline 舊檔 [選項] 新檔",
        "teabrew check [options] FILE...\n       teabrew check --baseline OLD [options] NEW");
}
LocalizedText TranslateExtension::checkDescription() {
    return both("檢查設定檔的格式與每個數值。結束碼：0 全部通過，1 有問題，2 用法錯誤或無法讀取。",
                "Checks the layout and every value of settings files. Exit status: 0 all pass, "
                "1 something fails, 2 a usage or read error.");
}
LocalizedText TranslateExtension::normalizeSynopsis() {
    return both("teabrew normalize [選項] 輸入 [-o 輸出]\n"
                "       teabrew normalize --check|--in-place [選項] 檔案...",
                "teabrew normalize [options] IN [-o OUT]\n"
                "       teabrew normalize --check|--in-place [options] FILE...");
}
// With --check the exit status means something else than in the other descriptions: 2 stands for a
// broken layout as well, not just for a file that cannot be read.
LocalizedText TranslateExtension::normalizeDescription() {
    return both(
        "寫出匯入後不經修改再匯出的內容（標準格式）。--check：0 已是標準格式，1 有檔案會改變，"
        "2 無法讀取或格式不符。",
        "Writes what importing a file and exporting it without edits writes: its canonical "
        "form. With --check: 0 when every file already is, 1 when one would change, 2 when "
        "one cannot be read or breaks the layout.");
}
LocalizedText TranslateExtension::diffSynopsis() {
    return both("teabrew diff [選項] 舊檔 新檔\n"
                "       teabrew diff --git 路徑 舊檔 舊雜湊 舊模式 新檔 新雜湊 新模式",
                "teabrew diff [options] OLD NEW\n"
                "       teabrew diff --git PATH OLD OLD-HEX OLD-MODE NEW NEW-HEX NEW-MODE");
}
LocalizedText TranslateExtension::diffDescription() {
    return both("逐列逐格比較兩個設定檔：新增、刪除、移動的列與茶，改變的格（數值依值比較），"
                "以及新值是否符合規則。結束碼：0 相同，1 不同，2 用法錯誤或無法讀取。",
                "Compares two settings files row by row and cell by cell: rows and teas inserted, "
                "deleted and moved, cells changed (numbers by value), and what the rules say of "
                "each new value. Exit status: 0 equal, 1 they differ, 2 a usage or read error.");
}
// The order of the files matters, as ours is the side that a conflict keeps. The form for git has
// the path as a fourth argument in addition to the three files.
LocalizedText TranslateExtension::mergeSynopsis() {
    return both("teabrew merge [選項] 原本 我方 對方 [-o 輸出]\n"
                "       teabrew merge --git 原本 我方 對方 路徑",
                "teabrew merge [options] BASE OURS THEIRS [-o OUT]\n"
                "       teabrew merge --git BASE OURS THEIRS PATH");
}
LocalizedText TranslateExtension::mergeDescription() {
    return both("逐格三方合併設定檔，規則與編輯器的合併相同：只有一方改的格取那一方，"
                "兩方改得不同的格保留我方並列為衝突。結束碼：0 無衝突，1 有衝突，2 用法錯誤或"
                "無法讀寫。",
                "Merges three versions of a settings file cell by cell, as the editor's Merge "
                "does: a cell one side changed takes that side, a cell both changed otherwise "
                "keeps ours and is a conflict. Exit status: 0 no conflict, 1 conflicts, 2 a "
                "usage, read or write error.");
}
// The percent marks are git's own placeholders and have to appear literally, so this text must
// stay with both and not move to formatted.
LocalizedText TranslateExtension::mergeGitOption() {
    return both("作為 git 的合併驅動程式（%O %A %B %P），結果寫入 %A",
                "Runs as git's merge driver (%O %A %B %P), writing the result into %A");
}
// Three values from the files are filled in together, so a cell that contains "%3" is shown as it
// is. The order is ours, theirs, base, and not the order of the files on the command line.
LocalizedText TranslateExtension::mergeCellConflict(const QString &ours, const QString &theirs,
                                                    const QString &base) {
    return formatted("衝突：我方 %1，對方 %2，原本 %3", "conflict: ours %1, theirs %2, base %3",
                     ours, theirs, base);
}
// The two row conflicts mirror each other: here ours is the side that edited, in
// mergeDeletedRowEdited it is the side that deleted. Mixing them up would tell the user the
// opposite of what happened.
LocalizedText TranslateExtension::mergeEditedRowDeleted() {
    return both("衝突：我方改了這一列，對方刪除了它",
                "conflict: ours changed this row, theirs deleted it");
}
LocalizedText TranslateExtension::mergeDeletedRowEdited() {
    return both("衝突：對方改了這一列，我方刪除了它",
                "conflict: theirs changed this row, ours deleted it");
}
LocalizedText TranslateExtension::showSynopsis() {
    return both("teabrew show [選項] 檔案", "teabrew show [options] FILE");
}
// The example follows the pattern of showSettingsCell, with the value added after one more dot, so
// a change to that pattern has to be made here too.
LocalizedText TranslateExtension::showDescription() {
    return both(
        "每格一行印出設定檔，例如「第 7 列 · 注水溫度 · 90」，供 git 的 textconv 使用。"
        "只要能讀取就以 0 結束。",
        "Prints a settings file one cell a line, as \"row 7 \u00b7 Water temperature \u00b7 90\", "
        "for git's textconv. Exits 0 whenever the file can be read.");
}
LocalizedText TranslateExtension::languageOption() {
    return both("訊息的語言：en 或 zh", "The language of the messages: en or zh");
}
LocalizedText TranslateExtension::helpOption() {
    return both("顯示本說明", "Shows this help");
}
LocalizedText TranslateExtension::checkFormatOption() {
    return both("輸出格式：text、json、sarif 或 github",
                "Output format: text, json, sarif or github");
}
LocalizedText TranslateExtension::diffFormatOption() {
    return both("輸出格式：text 或 json", "Output format: text or json");
}
LocalizedText TranslateExtension::baselineOption() {
    return both("只報告新檔相對於這個舊檔新增的問題",
                "Reports only the findings NEW adds against this older file");
}
LocalizedText TranslateExtension::outputOption() {
    return both("寫入這個檔案，而非標準輸出", "Writes into this file instead of standard output");
}
LocalizedText TranslateExtension::normalizeCheckOption() {
    return both("不寫入任何東西，只說哪些檔案會改變",
                "Writes nothing; tells which files would change");
}
LocalizedText TranslateExtension::inPlaceOption() {
    return both("以標準格式改寫每個檔案", "Rewrites each file in its canonical form");
}
LocalizedText TranslateExtension::exactOption() {
    return both("依檔案中的寫法比較，而非依值（9.50 與 9.5 不同）",
                "Compares cells as written rather than by value (9.50 differs from 9.5)");
}
LocalizedText TranslateExtension::gitOption() {
    return both("作為 git 的 diff 驅動程式，接受 git 的七個參數",
                "Runs as git's diff driver, taking git's seven arguments");
}
// The dashes are part of the text, so the option is passed by its bare name, for example "format".
// The same goes for both names in optionsExclude.
LocalizedText TranslateExtension::unknownValue(const QString &option, const QString &value) {
    return formatted("選項 --%1 不接受「%2」", "Unknown value for --%1: %2", option, value);
}
LocalizedText TranslateExtension::wrongArgumentCount(const QString &command) {
    return formatted("%1 的檔案數目不對", "Wrong number of files for %1", command);
}
LocalizedText TranslateExtension::optionsExclude(const QString &first, const QString &second) {
    return formatted("--%1 與 --%2 不能同時使用", "--%1 and --%2 cannot be used together", first,
                     second);
}
// Gives a line of the file rather than a row and cell, because the first difference may lie in
// something that belongs to no cell, such as a line end.
LocalizedText TranslateExtension::wouldBeRewritten(qint64 line) {
    return formatted("不是標準格式，匯出會改寫；第一處不同在第 %1 行",
                     "not in canonical form: an export rewrites it, first at line %1", line);
}
// Used where a cell has no column to name. showTeaCell adds the column in brackets, and
// showSettingsCell gives the column in place of the cell number.
LocalizedText TranslateExtension::showTextCell(int row, int cell) {
    return formatted("第 %1 列 \u00b7 第 %2 格", "row %1 \u00b7 cell %2", row, cell);
}
// Row and cell go in first and the title last, so a title from the file is not searched for
// further placeholders.
LocalizedText TranslateExtension::showTeaCell(int row, int cell, const LocalizedText &column) {
    return LocalizedText{
        QString::fromUtf8("第 %1 列 \u00b7 第 %2 格（%3）").arg(row).arg(cell).arg(column.zh),
        QString::fromUtf8("row %1 \u00b7 cell %2 (%3)").arg(row).arg(cell).arg(column.en)};
}
LocalizedText TranslateExtension::showSettingsCell(int row, const LocalizedText &column) {
    return LocalizedText{QString::fromUtf8("第 %1 列 \u00b7 %2").arg(row).arg(column.zh),
                         QString::fromUtf8("row %1 \u00b7 %2").arg(row).arg(column.en)};
}
LocalizedText TranslateExtension::usageLabel() {
    return both("用法：", "Usage: ");
}
// Takes the bare name of the command and adds the program name and the option itself.
LocalizedText TranslateExtension::seeCommandHelp(const QString &command) {
    return formatted("說明：teabrew %1 --help", "See: teabrew %1 --help", command);
}

// Find and replace.
LocalizedText TranslateExtension::replaceStep() {
    return both("取代", "Replace");
}
LocalizedText TranslateExtension::replaceAllStep() {
    return both("全部取代", "Replace all");
}
// The English noun follows the number of all matches, not the position of this one: the first of
// five is "1 of 5 matches".
LocalizedText TranslateExtension::matchOrdinal(qint64 ordinal, qint64 count) {
    return formatted("第 %1 個，共 %2 個符合", count == 1 ? "%1 of %2 match" : "%1 of %2 matches",
                     ordinal, count);
}
// Both parts are finished texts, and only the comma is added, full-width in Chinese and followed
// by a space in English. Joining them means a percent sign in a column title is left alone.
LocalizedText TranslateExtension::placedMatch(const LocalizedText &place,
                                              const LocalizedText &ordinal) {
    return LocalizedText{place.zh + QString::fromUtf8("，") + ordinal.zh,
                         place.en + QStringLiteral(", ") + ordinal.en};
}
// The step is one of the names from the history, such as "Insert 3 rows", which gives "Undone:
// Insert 3 rows". redoneStep works in the same way.
LocalizedText TranslateExtension::undoneStep(const LocalizedText &step) {
    return LocalizedText{QString::fromUtf8("已復原：") + step.zh,
                         QStringLiteral("Undone: ") + step.en};
}
LocalizedText TranslateExtension::redoneStep(const LocalizedText &step) {
    return LocalizedText{QString::fromUtf8("已重做：") + step.zh,
                         QStringLiteral("Redone: ") + step.en};
}
// The text searched for is shown inside quotation marks, which makes leading or trailing spaces in
// it visible.
LocalizedText TranslateExtension::noMatchFor(const QString &text) {
    return formatted("找不到「%1」", "No match for “%1”", text);
}
// Counts cells and not matches: a cell with two matches counts once here, so the number can be
// lower than the one matchCount shows.
LocalizedText TranslateExtension::cellsReplaced(qint64 cells) {
    return formatted("已取代 %1 格", cells == 1 ? "Replaced %1 cell" : "Replaced %1 cells", cells);
}
LocalizedText TranslateExtension::findLabel() {
    return both("尋找", "Find");
}
LocalizedText TranslateExtension::replaceWithLabel() {
    return both("取代為", "Replace with");
}
LocalizedText TranslateExtension::findNextLabel() {
    return both("下一個", "Next");
}
LocalizedText TranslateExtension::findPreviousLabel() {
    return both("上一個", "Previous");
}
LocalizedText TranslateExtension::replaceLabel() {
    return both("取代", "Replace");
}
LocalizedText TranslateExtension::replaceAllLabel() {
    return both("全部取代", "Replace all");
}
LocalizedText TranslateExtension::matchCaseLabel() {
    return both("大小寫須相符", "Match case");
}
LocalizedText TranslateExtension::allColumnsLabel() {
    return both("所有欄", "All columns");
}

// The review of changes.
LocalizedText TranslateExtension::reviewSettingsCell(int row, const LocalizedText &column) {
    // Fills the row and the title in one call, with the row turned into a string first because
    // that form of arg takes strings only. Row 7 gives "Row 7 · Water temperature".
    return LocalizedText{QString::fromUtf8("第 %1 列 · %2").arg(QString::number(row), column.zh),
                         QStringLiteral("Row %1 · %2").arg(QString::number(row), column.en)};
}
LocalizedText TranslateExtension::reviewTeaCell(int row, int cell, const LocalizedText &column) {
    return LocalizedText{QString::fromUtf8("第 %1 列第 %2 格 · %3")
                             .arg(QString::number(row), QString::number(cell), column.zh),
                         QStringLiteral("Row %1, cell %2 · %3")
                             .arg(QString::number(row), QString::number(cell), column.en)};
}
// Goes through rowName so that the review names a row just as other places do; a change of wording
// is made there.
LocalizedText TranslateExtension::reviewRow(int row) {
    return rowName(row);
}
LocalizedText TranslateExtension::rowName(int row) {
    return formatted("第 %1 列", "Row %1", row);
}
// The texts before and after are cell contents in two languages, since an empty cell may be shown
// by the words of reviewEmptyText. All three parts are filled in at once, so contents that look
// like a placeholder are kept.
LocalizedText TranslateExtension::reviewChanged(const LocalizedText &where,
                                                const LocalizedText &before,
                                                const LocalizedText &after) {
    return LocalizedText{QString::fromUtf8("%1：%2 → %3").arg(where.zh, before.zh, after.zh),
                         QString::fromUtf8("%1: %2 → %3").arg(where.en, before.en, after.en)};
}
// The English text begins with a space because it is put straight behind a value; the Chinese
// brackets are full-width and need none.
LocalizedText TranslateExtension::reviewFails() {
    return both("（不符）", " (fails)");
}
LocalizedText TranslateExtension::reviewFailing(const LocalizedText &where,
                                                const LocalizedText &text) {
    const LocalizedText fails = reviewFails();
    // No space stands between %2 and %3, as reviewFails brings its own. For 79 degrees in row 7
    // this gives "Row 7 · Water temperature: 79 (fails)".
    return LocalizedText{QString::fromUtf8("%1：%2%3").arg(where.zh, text.zh, fails.zh),
                         QStringLiteral("%1: %2%3").arg(where.en, text.en, fails.en)};
}
// For cells whose value is the same but whose bytes an export writes differently. It avoids the
// arrow of reviewChanged so that the reader does not take it for an edit.
LocalizedText TranslateExtension::reviewRewritten(const LocalizedText &where,
                                                  const LocalizedText &before,
                                                  const LocalizedText &after) {
    return LocalizedText{QString::fromUtf8("%1：%2 寫成 %3").arg(where.zh, before.zh, after.zh),
                         QStringLiteral("%1: %2 written as %3").arg(where.en, before.en, after.en)};
}
// Takes the place of an empty text, so that a change to or from nothing does not leave a blank
// next to the arrow.
LocalizedText TranslateExtension::reviewEmptyText() {
    return both("（空白）", "(empty)");
}
LocalizedText TranslateExtension::reviewRowInserted(int row) {
    return formatted("第 %1 列：新增的列", "Row %1: inserted row", row);
}
// A deleted row has no number in the edited table any more, so the number counts the rows of the
// file. reviewTeaDeleted counts teas in the same way.
LocalizedText TranslateExtension::reviewRowDeleted(int row) {
    return formatted("原第 %1 列：刪除的列", "Row %1 of the file: deleted row", row);
}
// The first number is the row's present place and the second its former one; both are plain
// integers, so exchanged arguments would go unnoticed by the compiler.
LocalizedText TranslateExtension::reviewRowMoved(int row, int was) {
    return formatted("第 %1 列：移動的列（原第 %2 列）", "Row %1: moved row (was row %2)", row,
                     was);
}
LocalizedText TranslateExtension::reviewTeaInserted(int tea) {
    return formatted("第 %1 種茶：新增的茶", "Tea %1: inserted tea", tea);
}
LocalizedText TranslateExtension::reviewTeaDeleted(int tea) {
    return formatted("原第 %1 種茶：刪除的茶", "Tea %1 of the file: deleted tea", tea);
}
LocalizedText TranslateExtension::reviewTeaMoved(int tea, int was) {
    return formatted("第 %1 種茶：移動的茶（原第 %2 種）", "Tea %1: moved tea (was tea %2)", tea,
                     was);
}
// The cells are passed as one text that the caller has already joined, and they go into both
// halves unchanged.
LocalizedText TranslateExtension::reviewCellsDropped(int row, const QString &cells) {
    return formatted("第 %1 列：第 8 格之後的格不會寫入：%2",
                     "Row %1: the cells after the eighth are not written: %2", row, cells);
}
LocalizedText TranslateExtension::reviewByteOrderMarkDropped() {
    return both("檔案開頭的位元組順序記號（BOM）不會再寫入",
                "The byte-order mark at the start of the file is not written again");
}
LocalizedText TranslateExtension::reviewFinalLineEndDropped() {
    return both("最後一列之後的換行（CR LF）不會再寫入",
                "The line end (CR LF) after the last row is not written again");
}
// Describes what an export is going to do, in the present tense, while readFromSpreadsheet tells
// in the past tense what was done on reading.
LocalizedText TranslateExtension::reviewLfRowEnds(qint64 rows) {
    return formatted("%1 列以單獨的 LF 結尾，寫出時改為 CR LF",
                     rows == 1 ? "%1 row ends with LF alone and is written with CR LF"
                               : "%1 rows end with LF alone and are written with CR LF",
                     rows);
}
LocalizedText TranslateExtension::reviewSettingsPadding(qint64 cells, qint64 rows) {
    // Chosen by two counts, as in readFromSpreadsheet: the cells set the first noun and the verb,
    // the rows set "row" or "rows". One cell in one row gives "1 empty cell padding 1 settings row
    // is not written".
    const char *english =
        cells == 1 ? (rows == 1 ? "%1 empty cell padding %2 settings row is not written"
                                : "%1 empty cell padding %2 settings rows is not written")
                   : (rows == 1 ? "%1 empty cells padding %2 settings row are not written"
                                : "%1 empty cells padding %2 settings rows are not written");
    return formatted("補齊 %2 個設定列的 %1 個空白儲存格不會寫入", english, cells, rows);
}
LocalizedText TranslateExtension::reviewLastRowRestored(int row) {
    // The pair of quotes at the end is the text of the row itself: it is written as one quoted
    // empty cell.
    return formatted("第 %1 列：被省略的結尾空白列會寫回（\"\"）",
                     "Row %1: the empty last row that was left out is written back (\"\")", row);
}
LocalizedText TranslateExtension::reviewSummary(qint64 changes, qint64 rows) {
    // Both nouns follow their own count, so 3 changes in 1 row read "3 changes in 1 row".
    const char *english = changes == 1
                              ? (rows == 1 ? "%1 change in %2 row" : "%1 change in %2 rows")
                              : (rows == 1 ? "%1 changes in %2 row" : "%1 changes in %2 rows");
    return formatted("%1 項變更，共 %2 列", english, changes, rows);
}
// Takes the number of entries left over, not the total, because the text says that many more
// exist.
LocalizedText TranslateExtension::reviewUnlisted(qint64 entries) {
    return formatted("…另有 %1 項未列出", "… and %1 more not listed", entries);
}
LocalizedText TranslateExtension::revertStep() {
    return both("還原變更", "Revert change");
}
LocalizedText TranslateExtension::revertAllStep() {
    return both("全部還原", "Revert all changes");
}

LocalizedText TranslateExtension::diskChangedTitle() {
    return both("檔案已在磁碟上變更", "The file changed on disk");
}
LocalizedText TranslateExtension::diskChangedButton() {
    return both("檔案已變更", "File changed");
}
LocalizedText TranslateExtension::diskChangedKeyLabel() {
    return both("前往檔案變更的提示", "Go to the file-changed bar");
}
LocalizedText TranslateExtension::diskChangedWhileEditing(const QString &path) {
    return formatted("「%1」已被其他程式變更，而你有尚未匯出的修改。",
                     "%1 was changed by another program while you have edits not exported.", path);
}
// The question offers three ways out, which mergeChoice, overwriteChoice and cancel have to name
// with the same words.
LocalizedText TranslateExtension::exportTargetChanged(const QString &path) {
    return formatted(
        "「%1」在上次讀取或寫入之後已被其他程式變更。要先把那些變更合併進來、覆寫它們，"
        "還是取消？",
        "%1 was changed by another program since it was last read or written. Merge "
        "those changes into yours first, overwrite them, or cancel?",
        path);
}
LocalizedText TranslateExtension::mergeChoice() {
    return both("合併", "Merge");
}
// Belongs to the question of a file that changed during editing, where nothing is about to be
// written yet. overwriteChoice is the stronger word for an export that replaces the file at once.
LocalizedText TranslateExtension::keepMineChoice() {
    return both("保留我的", "Keep mine");
}
LocalizedText TranslateExtension::discardMineChoice() {
    return both("放棄我的", "Discard mine");
}
LocalizedText TranslateExtension::overwriteChoice() {
    return both("覆寫", "Overwrite");
}
LocalizedText TranslateExtension::reloadedFromDisk(const QString &path) {
    return formatted("「%1」已在磁碟上變更，已重新載入", "%1 changed on disk and was loaded again",
                     path);
}
LocalizedText TranslateExtension::fileGoneFromDisk(const QString &path) {
    return formatted("「%1」已被刪除或移走；修改仍保留，匯出時會建議原資料夾",
                     "%1 was deleted or moved away; the edits stay, and Export proposes its folder",
                     path);
}
// The finding stands between two sentences and is followed by a space only, so it should read as a
// sentence of its own. The last part assures the user that the loaded contents were left as they
// were.
LocalizedText TranslateExtension::diskVersionUnreadable(const QString &path,
                                                        const LocalizedText &finding) {
    return LocalizedText{
        QString::fromUtf8("「%1」已在磁碟上變更，但無法讀取：%2 目前載入的內容不變")
            .arg(path, finding.zh),
        QStringLiteral("%1 changed on disk but does not read: %2 Nothing loaded changed.")
            .arg(path, finding.en)};
}
LocalizedText TranslateExtension::keptMine(const QString &path) {
    return formatted("保留你的版本；匯出會取代磁碟上的「%1」",
                     "Your version is kept; Export replaces %1", path);
}
// The conflicts decide whether the short or the long message is used. With 1 cell taken and 2
// conflicts the English half ends in "1 cell taken from the file; 2 conflicts keep your values,
// see Review changes".
LocalizedText TranslateExtension::merged(qint64 taken, qint64 conflicts) {
    if (conflicts == 0)
        return formatted("已合併磁碟上的變更：%1 格取自磁碟上的版本",
                         taken == 1 ? "Merged the changes on disk: %1 cell taken from the file"
                                    : "Merged the changes on disk: %1 cells taken from the file",
                         taken);
    // English needs a matching word after each number, so it has four placeholders where Chinese
    // has two. Each chained arg fills the lowest number that is left, so the order must stay
    // count, word, count, word; none of the inserted texts contains a percent sign.
    return LocalizedText{
        QString::fromUtf8(
            "已合併磁碟上的變更：%1 格取自磁碟上的版本；%2 處衝突保留你的值，見「檢視變更」")
            .arg(taken)
            .arg(conflicts),
        QStringLiteral("Merged the changes on disk: %1 %2 taken from the file; %3 %4 your "
                       "values, see Review changes")
            .arg(taken)
            .arg(taken == 1 ? QStringLiteral("cell") : QStringLiteral("cells"))
            .arg(conflicts)
            .arg(conflicts == 1 ? QStringLiteral("conflict keeps")
                                : QStringLiteral("conflicts keep"))};
}
LocalizedText TranslateExtension::mergeFailed() {
    return both("合併失敗", "Merge failed");
}
LocalizedText TranslateExtension::mergeStep() {
    return both("合併磁碟上的變更", "Merge changes on disk");
}
// Meant to follow a line of the form "before → after", whose first value is then the one on disk
// and the second the user's own. The English text begins with a space for that reason.
LocalizedText TranslateExtension::reviewConflict() {
    return both("（衝突：磁碟上的檔案為前者）", " (conflict: the file on disk holds the first)");
}
LocalizedText TranslateExtension::restoreTitle() {
    return both("找到尚未匯出的修改", "Edits not exported were found");
}
// The path and the time are filled in together. The time comes as finished text and is the same in
// both halves.
LocalizedText TranslateExtension::restoreOffer(const QString &path, const QString &when) {
    return LocalizedText{
        QString::fromUtf8("上次結束時，「%1」有尚未匯出的修改（%2）。要還原它們嗎？")
            .arg(path, when),
        QStringLiteral("%1 had edits that were not exported when Teabrew last stopped (%2). "
                       "Restore them?")
            .arg(path, when)};
}
LocalizedText TranslateExtension::restoreChoice() {
    return both("還原", "Restore");
}
// A separate question, because the edits cannot go back into a file that no longer exists; it goes
// with restoreIntoNewFileChoice and not with restoreChoice.
LocalizedText TranslateExtension::restoreGoneOffer(const QString &path, const QString &when) {
    return LocalizedText{
        QString::fromUtf8(
            "上次結束時，「%1」有尚未匯出的修改（%2），但檔案已不在。要把它們還原到新檔案嗎？")
            .arg(path, when),
        QStringLiteral("%1 had edits that were not exported when Teabrew last stopped (%2), but "
                       "the file is gone. Restore them into a new file?")
            .arg(path, when)};
}
LocalizedText TranslateExtension::restoreIntoNewFileChoice() {
    return both("還原到新檔案…", "Restore into a new file…");
}
LocalizedText TranslateExtension::restoreStep() {
    return both("還原尚未匯出的修改", "Restore edits not exported");
}
LocalizedText TranslateExtension::restored(qint64 changes) {
    return formatted("已還原 %1 項修改",
                     changes == 1 ? "Restored %1 change" : "Restored %1 changes", changes);
}
// Tells the new name, since the damaged journal is renamed and not deleted. journalPutAside is for
// a journal that could be read but that the user did not want.
LocalizedText TranslateExtension::journalSetAside(const QString &setAsideAs) {
    return formatted("一份修改記錄已損壞或無法辨識，已改名保留為「%1」",
                     "A journal of edits was damaged or unknown and was set aside as %1",
                     setAsideAs);
}
LocalizedText TranslateExtension::journalPutAside(const QString &setAsideAs) {
    return formatted("尚未匯出的修改已擱置，保留為「%1」，不會再詢問",
                     "The edits not exported were put aside as %1 and will not be offered again",
                     setAsideAs);
}
LocalizedText TranslateExtension::journalHeldElsewhere() {
    return both("另一個 Teabrew 正在編輯這個檔案：這裡的修改在當機後不會保留",
                "Another Teabrew edits this file: edits here are not kept after a crash");
}
LocalizedText TranslateExtension::journalFileMissing(const QString &path) {
    return formatted("找到「%1」尚未匯出的修改，但檔案已不在",
                     "Edits not exported were found for %1, but the file is gone", path);
}

// The rule texts from here on state a rule in general, without a row or a value, and in English
// are full sentences with a stop. The limits repeat those of the range table above and have to be
// kept equal to them.
LocalizedText TranslateExtension::waterTemperatureRule() {
    return both("注水溫度須為 80 至 99 度", "The water temperature must be 80 to 99 degrees.");
}
LocalizedText TranslateExtension::soakingTimeRule() {
    return both("浸泡時間須為 1 至 3000 秒", "The soaking time must be 1 to 3000 s.");
}
LocalizedText TranslateExtension::totalWaterRule() {
    return both("總注水量須為 100 至 5000 cc", "The total water must be 100 to 5000 cc.");
}
// Spells out which times are added up, four in all, whereas the short text under a field only says
// that the soaking time is exceeded.
LocalizedText TranslateExtension::timeBudgetRule() {
    return both("兩段靜置時間與兩段攪拌時間合計不可超過浸泡時間",
                "The two rest times and the two stirring times together must fit within the "
                "soaking time.");
}
LocalizedText TranslateExtension::teaIndexRule() {
    return both("第 2 列的每一格都須是整數，即各種茶的順序",
                "Each cell of row 2 must be an integer, the index of a tea.");
}
LocalizedText TranslateExtension::notUtf8Rule() {
    return both("檔案須為有效的 UTF-8 文字", "The file must be valid UTF-8 text.");
}
LocalizedText TranslateExtension::tooFewRowsRule() {
    return both("檔案至少需要 5 列，列與列之間以 CR LF 分隔",
                "The file must have at least 5 rows, separated by CR LF.");
}
// Names the rows by their place in the layout: the header, the column titles and the closing row.
// numberInTextRow reports a single breach of this rule.
LocalizedText TranslateExtension::numberInTextRowRule() {
    return both("第 1 列、第 4 列與最後一列只能有文字，不可有數字",
                "Rows 1 and 4 and the last row must hold text only, no numbers.");
}
LocalizedText TranslateExtension::teaNameMissingRule() {
    return both("第 3 列須為第 2 列的每種茶各有一個名稱",
                "Row 3 must hold a name for each tea of row 2.");
}
LocalizedText TranslateExtension::numberInTeaNameRule() {
    return both("茶名須是文字，不可是數字", "A tea name must be text, not a number.");
}
LocalizedText TranslateExtension::settingsRowTooShortRule() {
    return both("每一設定列至少需要 8 格", "Each settings row must have at least 8 cells.");
}
LocalizedText TranslateExtension::unclosedQuoteRule() {
    return both("以引號開始的格子須有結束的引號", "A quoted cell must close its quote.");
}
LocalizedText TranslateExtension::loneQuoteRule() {
    return both("最後一列之後不可只剩一個引號", "No lone quote may follow the last row.");
}
// Lists the openings by which a marker line is known, so the reader can search for them;
// mergeConflict names the one that was found.
LocalizedText TranslateExtension::mergeConflictRule() {
    return both("檔案不可留有未解決的合併衝突（以 <<<<<<<、======= 或 >>>>>>> 開始的列）",
                "The file must hold no unresolved merge conflict (rows starting with <<<<<<<, "
                "======= or >>>>>>>).");
}
// The advice covers values only. A file whose layout is broken needs layoutRuleHelp, because its
// cells cannot be told apart with certainty until the layout is mended.
LocalizedText TranslateExtension::valueRuleHelp() {
    return both("在 Teabrew 或文字編輯器中把這一格改成符合規則的值；teabrew check "
                "檔案 會列出每個不符合的值及其列與格。",
                "Change the cell to a value that passes, in Teabrew or a text editor; `teabrew "
                "check FILE` lists every failing value with its row and cell.");
}
// Describes the rows in the order in which they stand in the file, so a change of the layout has
// to be carried over to this text as well.
LocalizedText TranslateExtension::layoutRuleHelp() {
    return both("設定檔依序為標題列、茶的順序、茶名、欄位標題、每個設定一列與結尾列，"
                "每列以 CR LF 結束。請在所指的行修正檔案，例如用文字編輯器。",
                "A settings file holds a header row, the tea indexes, the tea names, the column "
                "titles, one row per setting and a closing row, each ending with CR LF. Mend the "
                "file at the line named, in a text editor for example.");
}
LocalizedText TranslateExtension::mergeConflictHelp() {
    return both("合併時兩邊都改了同一處。在衝突標記之間選擇要保留的內容並刪除標記，"
                "或使用 git mergetool，然後再提交。",
                "A merge found both sides changing the same place. Keep what should stay between "
                "the conflict markers and delete the markers (or use git mergetool), then "
                "commit.");
}

// The diff of two settings files.
LocalizedText TranslateExtension::diffHeaderCell(int cell) {
    // The diff texts begin with a small letter in English, because they follow other text on an
    // output line; the review texts above stand alone and begin with a capital.
    return formatted("標頭列第 %1 格", "header, cell %1", cell);
}
LocalizedText TranslateExtension::diffTitleCell(int cell) {
    return formatted("標題列第 %1 格", "title, cell %1", cell);
}
LocalizedText TranslateExtension::diffFooterCell(int cell) {
    return formatted("結尾列第 %1 格", "footer, cell %1", cell);
}
LocalizedText TranslateExtension::diffTeaIndex(int tea) {
    return formatted("第 %1 種茶的順序", "tea %1 index", tea);
}
LocalizedText TranslateExtension::diffTeaName(int tea) {
    return formatted("第 %1 種茶的名稱", "tea %1 name", tea);
}
// The field is put in brackets after the row: "row 7 (Water temperature)". The result is made to
// be the place in diffChanged, diffCellAdded or diffCellRemoved.
LocalizedText TranslateExtension::diffRowField(int row, const LocalizedText &field) {
    return LocalizedText{QString::fromUtf8("第 %1 列（%2）").arg(QString::number(row), field.zh),
                         QStringLiteral("row %1 (%2)").arg(QString::number(row), field.en)};
}
// Unlike in reviewChanged the values are plain strings shared by both halves, and the arrow is
// plain ASCII, which any terminal and later processing can handle.
LocalizedText TranslateExtension::diffChanged(const LocalizedText &where, const QString &before,
                                              const QString &after) {
    return LocalizedText{QString::fromUtf8("%1：%2 -> %3").arg(where.zh, before, after),
                         QStringLiteral("%1: %2 -> %3").arg(where.en, before, after)};
}
// In Chinese the verb follows the place directly, in English after a space: "header, cell 3 added:
// abc".
LocalizedText TranslateExtension::diffCellAdded(const LocalizedText &where, const QString &text) {
    return LocalizedText{QString::fromUtf8("%1新增：%2").arg(where.zh, text),
                         QStringLiteral("%1 added: %2").arg(where.en, text)};
}
LocalizedText TranslateExtension::diffCellRemoved(const LocalizedText &where, const QString &text) {
    return LocalizedText{QString::fromUtf8("%1移除：%2").arg(where.zh, text),
                         QStringLiteral("%1 removed: %2").arg(where.en, text)};
}
LocalizedText TranslateExtension::diffRowInserted(int row, const QString &cells) {
    return formatted("第 %1 列插入：%2", "row %1 inserted: %2", row, cells);
}
// The first number is the place of the deletion and the second the row's number in the old file,
// so they may differ when rows above were added or removed.
LocalizedText TranslateExtension::diffRowDeleted(int row, int was, const QString &cells) {
    return formatted("第 %1 列刪除（原第 %2 列）：%3", "row %1 deleted (was row %2): %3", row, was,
                     cells);
}
LocalizedText TranslateExtension::diffRowMoved(int row, int was) {
    return formatted("第 %1 列由原第 %2 列移來", "row %1 moved from row %2", row, was);
}
LocalizedText TranslateExtension::diffTeaInserted(int tea, const QString &cells) {
    return formatted("第 %1 種茶插入：%2", "tea %1 inserted: %2", tea, cells);
}
LocalizedText TranslateExtension::diffTeaDeleted(int tea, int was, const QString &cells) {
    return formatted("第 %1 種茶刪除（原第 %2 種）：%3", "tea %1 deleted (was tea %2): %3", tea,
                     was, cells);
}
LocalizedText TranslateExtension::diffTeaMoved(int tea, int was) {
    return formatted("第 %1 種茶由原第 %2 種移來", "tea %1 moved from tea %2", tea, was);
}
// Takes the limits as arguments, unlike the fixed rule texts, so it needs no care when a limit
// changes. 80 and 99 give "80-99", the same in both languages.
LocalizedText TranslateExtension::diffRangeRule(qint64 low, qint64 high) {
    return formatted("%1-%2", "%1-%2", low, high);
}
LocalizedText TranslateExtension::diffBudgetRule() {
    return both("不可超過浸泡時間", "the soaking-time budget");
}
// Begins with a comma, because it is added to a finished line: diffChanged followed by this reads
// "row 7 (Water temperature): 85 -> 79, fails 80-99".
LocalizedText TranslateExtension::diffFails(const LocalizedText &rule) {
    return LocalizedText{QString::fromUtf8("，不符 %1").arg(rule.zh),
                         QStringLiteral(", fails %1").arg(rule.en)};
}
// Names the field along with the rule, which is needed when one line covers several fields. The
// results can be joined and passed to diffRowFails.
LocalizedText TranslateExtension::diffFieldRule(const LocalizedText &field,
                                                const LocalizedText &rule) {
    return LocalizedText{QString::fromUtf8("%1（%2）").arg(field.zh, rule.zh),
                         QStringLiteral("%1 (%2)").arg(field.en, rule.en)};
}
// The joined rules come as a single string and go into both halves, so the caller has to build
// that string in the language it is going to show.
LocalizedText TranslateExtension::diffRowFails(const QString &fieldRules) {
    return formatted("；不符：%1", "; fails: %1", fieldRules);
}
// Added to a change that shows up only when cells are compared as written, such as 9.50 against
// 9.5, where the values are equal. The English text brings its own leading space.
LocalizedText TranslateExtension::diffAsWritten() {
    return both("（寫法不同）", " (as written)");
}
