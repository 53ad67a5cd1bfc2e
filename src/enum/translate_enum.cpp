/*
 * Holds the texts shown to people, in Chinese and in English. Short labels and the title map are
 * picked at once for the object's own language, by using the enum value as an index into pairs.
 * Messages are static and return a LocalizedText with both languages, so the code that raises one
 * need not know which will be shown. Fixed messages go through both(), and most of those with
 * values go through formatted(). Chinese comes before English in each pair and each call, and the
 * compiler cannot notice a swap.
 */
#include "enum/translate_enum.h"

#include <utility>

QString toString(TranslateEnum language) {
    return language == TranslateEnum::zh ? QStringLiteral("TranslateEnum.zh")
                                         : QStringLiteral("TranslateEnum.en");
}

namespace {

// The result indexes arrays of two, so zh must have the value 0 and en the value 1. A further
// language needs a third element in each of those arrays before its value may reach this function.
int position(TranslateEnum language) {
    return static_cast<int>(language);
}

LocalizedText both(const char *zh, const char *en) {
    return LocalizedText{QString::fromUtf8(zh), QString::fromUtf8(en)};
}

// The form of QString::arg() that takes several values at once accepts strings only, so numbers
// are turned into text first. The overload for QString passes its argument through, which lets one
// call mix both kinds.
QString asText(int value) {
    return QString::number(value);
}
const QString &asText(const QString &value) {
    return value;
}

// All placeholders are filled at once, so a "%2" inside a path is left alone.
template <typename... Args>
LocalizedText formatted(const char *zh, const char *en, const Args &...args) {
    // Both texts get the same values in the same order. Placeholders go by number and not by
    // position, so a translation may use %2 ahead of %1 where its grammar needs that.
    return LocalizedText{QString::fromUtf8(zh).arg(asText(args)...),
                         QString::fromUtf8(en).arg(asText(args)...)};
}

} // namespace

const char *const TranslateExtension::_import[2] = {"匯入", "Import"};
const char *const TranslateExtension::_export[2] = {"匯出", "Export"};
const char *const TranslateExtension::_name[2] = {"名稱", "Name"};
const char *const TranslateExtension::_indexName[2] = {"順序", "Index"};

// The keys are the Chinese titles in both maps, whichever language is asked for. The returned
// reference stays valid until the program ends, because the maps are static.
const QHash<QString, QString> &TranslateExtension::_zhToEn(TranslateEnum language) {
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
    // Both maps are built on the first call and shared by later ones. Their order must match
    // position(): the first is for Chinese, the second for English.
    static const QHash<QString, QString> maps[2] = {
        [] {
            QHash<QString, QString> map;
            // Chinese maps each title to itself, so a caller can look a title up the same way in
            // either language.
            for (const auto &[zh, en] : table)
                map.insert(QString::fromUtf8(zh), QString::fromUtf8(zh));
            return map;
        }(),
        [] {
            QHash<QString, QString> map;
            for (const auto &[zh, en] : table)
                map.insert(QString::fromUtf8(zh), QString::fromUtf8(en));
            return map;
        }(),
    };
    return maps[position(language)];
}

QString TranslateExtension::import() const {
    return QString::fromUtf8(_import[position(_language)]);
}
// The underscore is needed because export is a C++ keyword.
QString TranslateExtension::export_() const {
    return QString::fromUtf8(_export[position(_language)]);
}
QString TranslateExtension::name() const {
    return QString::fromUtf8(_name[position(_language)]);
}
QString TranslateExtension::indexName() const {
    return QString::fromUtf8(_indexName[position(_language)]);
}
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

LocalizedText TranslateExtension::notWholeNumber() {
    return both("須為整數", "Must be a whole number");
}

// Built by hand because the title differs by language and English has a wording of its own for a
// single value. A count of 1 at row 7, cell 3 with the title Name gives "1 value fails: row 7,
// cell 3 (Name)", while a count of 4 gives "4 values fail; the first is row 7, cell 3 (Name)".
LocalizedText TranslateExtension::valuesFail(qint64 count, int row, int cell,
                                             const LocalizedText &title) {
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
LocalizedText TranslateExtension::nextFailing() {
    return both("下一個", "Next");
}

// The reason is put into both texts as it is given, so it reads the same in either language.
LocalizedText TranslateExtension::cannotRead(const QString &path, const QString &reason) {
    return formatted("無法讀取檔案 %1：%2", "Cannot read the file %1: %2", path, reason);
}
LocalizedText TranslateExtension::cannotWrite(const QString &path, const QString &reason) {
    return formatted("無法寫入檔案 %1：%2", "Cannot write the file %1: %2", path, reason);
}
LocalizedText TranslateExtension::notUtf8() {
    return both("檔案不是有效的 UTF-8 文字", "The file is not valid UTF-8 text.");
}
// The minimum of 5 is part of both texts and not a parameter, so it must be changed here, and in
// the LF variant below, if the layout's minimum changes.
LocalizedText TranslateExtension::tooFewRows(int rows) {
    return formatted("檔案至少需要 5 列，但只有 %1 列",
                     "The file needs at least 5 rows but has %1.", rows);
}
// CsvReader ends rows at CR LF alone, so a file with bare LF line ends is read as a single row
// however many lines it has. The added sentence explains a count that would otherwise look wrong.
LocalizedText TranslateExtension::tooFewRowsLfLineEnds(int rows) {
    return formatted("檔案至少需要 5 列，但只有 %1 列。檔案以 LF 換行，應為 CR LF",
                     "The file needs at least 5 rows but has %1. It uses LF line ends where CR "
                     "LF is expected.",
                     rows);
}
LocalizedText TranslateExtension::numberInTextRow(int row, int cell) {
    return formatted("第 %1 列第 %2 格是數字，這一列只能有文字",
                     "Row %1, cell %2 is a number; this row may hold text only.", row, cell);
}
LocalizedText TranslateExtension::notInteger(int row, int cell) {
    return formatted("第 %1 列第 %2 格不是整數", "Row %1, cell %2 is not an integer.", row, cell);
}
// The English text uses the values in reverse order: 2 name cells and 5 teas give "a name for each
// of the 5 teas of row 2 but has only 2 cells".
LocalizedText TranslateExtension::nameRowTooShort(int nameCells, int teas) {
    return formatted("第 3 列只有 %1 格，少於第 2 列的 %2 種茶",
                     "Row 3 needs a name for each of the %2 teas of row 2 but has only %1 cells.",
                     nameCells, teas);
}
LocalizedText TranslateExtension::numberAtTeaName(int row, int cell) {
    return formatted("第 %1 列第 %2 格是數字，茶名必須是文字",
                     "Row %1, cell %2 is a number; a tea name must be text.", row, cell);
}
LocalizedText TranslateExtension::settingsRowTooShort(int row, int cells) {
    return formatted("第 %1 列只有 %2 格，設定列至少需要 8 格",
                     "Row %1 is a settings row and needs at least 8 cells but has only %2.", row,
                     cells);
}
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
