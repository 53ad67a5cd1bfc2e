/*
 * Turns the entries of a settings diff into text lines or into one JSON document, one entry at a
 * time. diffLine picks the line maker by the entry's part, and diffJson puts that same line into
 * its object as the message. Settings rows inserted or deleted take a shorter way in text output:
 * the label's line is cut into pieces once, in the constructor, and writeRowLine joins them with
 * bytes taken from the row's values. Where that cannot be done the entry goes through diffLine, so
 * both ways have to show a value alike. Call write for each entry, then finish once; the entry
 * count decides what opens and closes the output.
 */
#include "cli/diff_output.h"

#include "cli/command_options.h"
#include "cli/escaped_text.h"
#include "model/settings_field.h"
#include "rules/brewing_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// Settings rows begin at row 5 of the file.
constexpr qint64 firstSettingsFileRow = 5;

// A settings value bare where it cannot be taken for anything else (a list of them is comma
// separated), else quoted.
QString shownValue(const QString &text) {
    // The test for empty text comes first because front() and back() need at least one character.
    // Whitespace inside a value leaves it bare, at either end it brings quotes: green tea stays as
    // it is, but the same text with a trailing space is quoted so that the space can be seen.
    const bool bare = !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace() &&
                      !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\\') &&
                      escapedText(text) == text;
    return bare ? text : quotedText(text);
}

// A cell's text as the entry's part shows it: settings values and tea indexes as values, the
// texts of text rows and tea names in quotes, texts as written bare as the file has them.
QString shownText(const SettingsDiffEntry &entry, const QString &text, int field) {
    // This test comes before the others, so a text as written gets no quotes even where it is a
    // settings value.
    if (entry.asWritten)
        return escapedText(text);
    // Callers with a text row pass -1 as the field, which is harmless because the field is looked
    // at for teas alone.
    if (entry.part == DiffPart::Settings ||
        (entry.part == DiffPart::Teas && field == int(TeaField::Index)))
        return shownValue(text);
    return quotedText(text);
}

// The index in the list serves as the field number, so the texts have to be in column order for a
// tea's index and name to be shown each in its own way.
QString shownRow(const SettingsDiffEntry &entry, const QStringList &texts) {
    QStringList shown;
    for (qsizetype field = 0; field < texts.size(); ++field)
        shown << shownText(entry, texts.at(field), int(field));
    return shown.join(QLatin1String(", "));
}

// Gives the title still untranslated, so it can be an argument of another label and take its
// language there.
LocalizedText fieldName(SettingsField field) {
    return TranslateExtension::columnTitle(fieldInfo(field).title);
}

// "; fails: Water temperature (80-99), ..." for a new row's failing fields; empty where none.
QString rowFailures(const SettingsDiffEntry &entry, TranslateEnum language) {
    // Takes what it shows from the entry's failures alone. failuresText relies on this: it passes
    // an entry with nothing but newFailures set and keeps the result for every later row with the
    // same mask.
    QStringList failing;
    for (int field = 0; field < settingsFieldCount; ++field) {
        const auto settingsField = SettingsField(field);
        // hasRule is asked first because the pointer from ruleOf is dereferenced in the next step.
        if (SettingsDiffEntry::hasRule(settingsField) && entry.fails(settingsField))
            failing << TranslateExtension::diffFieldRule(fieldName(settingsField),
                                                         ruleOf(settingsField)->diffText())
                           .in(language);
    }
    return failing.isEmpty()
               ? QString()
               : TranslateExtension::diffRowFails(failing.join(QLatin1String(", "))).in(language);
}

// Turns a position counted from 0 into the number a reader sees: settings position 2 with first 5
// is row 7, tea position 0 with first 1 is tea 1. The sum is narrowed to int, the type the labels
// are given.
int shownNumber(qint64 position, qint64 first) {
    return int(position + first);
}

// Empty for other entries, so callers can append it without a test.
QString asWrittenMark(const SettingsDiffEntry &entry, TranslateEnum language) {
    return entry.asWritten ? TranslateExtension::diffAsWritten().in(language) : QString();
}

QString textRowLine(const SettingsDiffEntry &entry, TranslateEnum language) {
    // The new file's position is preferred; the old one is used where the entry has none there,
    // shown by a negative value.
    const qint64 position = entry.newPosition >= 0 ? entry.newPosition : entry.oldPosition;
    const int cell = shownNumber(position, 1);
    const LocalizedText where =
        entry.part == DiffPart::Header  ? TranslateExtension::diffHeaderCell(cell)
        : entry.part == DiffPart::Title ? TranslateExtension::diffTitleCell(cell)
                                        : TranslateExtension::diffFooterCell(cell);
    switch (entry.change) {
    case DiffChange::Inserted:
        return TranslateExtension::diffCellAdded(where, shownText(entry, entry.newText, -1))
            .in(language);
    case DiffChange::Deleted:
        return TranslateExtension::diffCellRemoved(where, shownText(entry, entry.oldText, -1))
            .in(language);
    // A moved text row would also land here and be shown as old and new text.
    default:
        return TranslateExtension::diffChanged(where, shownText(entry, entry.oldText, -1),
                                               shownText(entry, entry.newText, -1))
                   .in(language) +
               asWrittenMark(entry, language);
    }
}

// Inserted, deleted and moved teas return from the switch with a line about the whole tea. A
// change of one cell leaves it and is described below, where entry.field tells the index from the
// name.
QString teaLine(const SettingsDiffEntry &entry, TranslateEnum language) {
    const int tea = shownNumber(entry.newPosition, 1);
    switch (entry.change) {
    case DiffChange::Inserted:
        return TranslateExtension::diffTeaInserted(tea, shownRow(entry, entry.newRowTexts()))
            .in(language);
    // Both numbers are shown for a deleted tea, so the entry needs newPosition as well as
    // oldPosition; a position of -1 would be printed as tea 0.
    case DiffChange::Deleted:
        return TranslateExtension::diffTeaDeleted(tea, shownNumber(entry.oldPosition, 1),
                                                  shownRow(entry, entry.oldRowTexts()))
            .in(language);
    case DiffChange::Moved:
        return TranslateExtension::diffTeaMoved(tea, shownNumber(entry.oldPosition, 1))
            .in(language);
    case DiffChange::Changed:
        break;
    }
    const LocalizedText where = entry.field == int(TeaField::Index)
                                    ? TranslateExtension::diffTeaIndex(tea)
                                    : TranslateExtension::diffTeaName(tea);
    return TranslateExtension::diffChanged(where, shownText(entry, entry.oldText, entry.field),
                                           shownText(entry, entry.newText, entry.field))
               .in(language) +
           asWrittenMark(entry, language);
}

QString settingsLine(const SettingsDiffEntry &entry, TranslateEnum language) {
    const int row = shownNumber(entry.newPosition, firstSettingsFileRow);
    switch (entry.change) {
    case DiffChange::Inserted:
        // Failures are added for a row that is new to the file. A deleted or moved row gets its
        // line without them.
        return TranslateExtension::diffRowInserted(row, shownRow(entry, entry.newRowTexts()))
                   .in(language) +
               rowFailures(entry, language);
    case DiffChange::Deleted:
        return TranslateExtension::diffRowDeleted(
                   row, shownNumber(entry.oldPosition, firstSettingsFileRow),
                   shownRow(entry, entry.oldRowTexts()))
            .in(language);
    case DiffChange::Moved:
        return TranslateExtension::diffRowMoved(
                   row, shownNumber(entry.oldPosition, firstSettingsFileRow))
            .in(language);
    case DiffChange::Changed:
        break;
    }
    // Only a changed cell reaches this point, so entry.field has to be a real column here, not a
    // negative number.
    const auto field = SettingsField(entry.field);
    QString line =
        TranslateExtension::diffChanged(TranslateExtension::diffRowField(row, fieldName(field)),
                                        shownText(entry, entry.oldText, entry.field),
                                        shownText(entry, entry.newText, entry.field))
            .in(language) +
        asWrittenMark(entry, language);
    // A changed value that breaks its own rule is reported with that rule and the line ends there;
    // other failing fields of the row are not listed. Position 2 changed from 90 to 200 under the
    // range 80-99 gives row 7 with this one failure.
    if (SettingsDiffEntry::hasRule(field) && entry.fails(field))
        return line + TranslateExtension::diffFails(ruleOf(field)->diffText()).in(language);
    // A value that passes may leave its row failing: a shorter soaking time, its budget.
    return line + rowFailures(entry, language);
}

void print(FILE *to, const QString &line) {
    writeBytes(to, (line + QLatin1Char('\n')).toUtf8());
}

// These keys are part of the JSON format and do not follow the display language. The empty string
// after the switch is reached only by a value outside the enumerators.
const char *partKey(DiffPart part) {
    switch (part) {
    case DiffPart::Header:
        return "header";
    case DiffPart::Teas:
        return "teas";
    case DiffPart::Title:
        return "title";
    case DiffPart::Settings:
        return "settings";
    case DiffPart::Footer:
        return "footer";
    }
    return "";
}

const char *changeKey(DiffChange change) {
    switch (change) {
    case DiffChange::Changed:
        return "changed";
    case DiffChange::Inserted:
        return "inserted";
    case DiffChange::Deleted:
        return "deleted";
    case DiffChange::Moved:
        return "moved";
    }
    return "";
}

// A default QJsonValue is null, so a missing position is written as null and not as -1.
QJsonValue positionValue(qint64 position) {
    return position >= 0 ? QJsonValue(position) : QJsonValue();
}

// How a value's UTF-8 bytes are shown: as they are where shownValue leaves the text bare; in
// quotes with only quotes and backslashes escaped where it holds no character that escapedText
// shows otherwise; else through its text, which is also where anything unusual, down to a byte
// sequence that is not plain UTF-8, is left.
enum class Shown { Bare, Quoted, AsText };

// The character of plain UTF-8 that starts at `at`, and its length; none for an ill-formed or
// overlong sequence, or a surrogate.
std::optional<char32_t> codePointAt(std::string_view bytes, size_t at, size_t &length) {
    // The length comes from the lead byte alone. Leads below 0xC2 are continuation bytes or could
    // only start an overlong pair, and those above 0xF4 would pass U+10FFFF. The size test keeps
    // the loop below from reading past the end when a sequence is cut short.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + length > bytes.size())
        return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 the lead gives 3, and 3 shifted by six with 0x29 added is 0xE9.
    char32_t c = lead & (0x7FU >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0U) != 0x80U)
            return std::nullopt;
        c = (c << 6U) | (next & 0x3FU);
    }
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0, below the least 0x800
    // for three bytes; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000, beyond the
    // last code point.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return std::nullopt;
    return c;
}

// Has to agree with shownValue, or a value would look different in an inserted row and in a
// changed cell. The scan runs on after quotes are found necessary, because a later character may
// still call for AsText. Empty input gives Quoted, so an empty value shows as a pair of quotes.
Shown shownAs(std::string_view bytes) {
    bool quoted = bytes.empty();
    for (size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const bool atEdge = at == 0;
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                return Shown::AsText;
            // A space counts only as the first or last byte; a comma, quote or backslash counts
            // anywhere.
            quoted = quoted || byte == ',' || byte == '"' || byte == '\\' ||
                     (byte == ' ' && (atEdge || at + 1 == bytes.size()));
            ++at;
            continue;
        }
        size_t length = 0;
        const std::optional<char32_t> c = codePointAt(bytes, at, length);
        // C1 controls and the line and paragraph separators are escaped.
        if (!c || *c < 0xA0 || *c == 0x2028 || *c == 0x2029)
            return Shown::AsText;
        // Wider spaces, such as U+3000, are judged as the ASCII space is: they bring quotes at
        // either end and not in between.
        quoted = quoted || ((atEdge || at + length == bytes.size()) && QChar::isSpace(*c));
        at += length;
    }
    return quoted ? Shown::Quoted : Shown::Bare;
}

// Expects Bare or Quoted; with AsText, control characters would go out unescaped. Working byte by
// byte is enough, since the bytes of a longer UTF-8 sequence are all 0x80 or above and cannot
// equal a quote or a backslash.
void appendShownBytes(std::string &line, std::string_view bytes, Shown shown) {
    if (shown == Shown::Bare) {
        line.append(bytes.data(), bytes.size());
        return;
    }
    line += '"';
    for (const char c : bytes) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += c;
    }
    line += '"';
}

// A settings value as shownValue shows it, in UTF-8, made from the value's bytes where it can.
void appendShownValue(std::string &line, const SettingsValues &values, quint32 id) {
    // A span's bytes are tried first, which spares making a QString for most plain values. Bytes
    // that need AsText fall through to the text below.
    if (values.isSpan(id)) {
        const std::string_view bytes = values.spanText(id);
        const Shown shown = shownAs(bytes);
        if (shown != Shown::AsText) {
            appendShownBytes(line, bytes, shown);
            return;
        }
    }
    // The text is classified afresh, as its UTF-8 form may be plain where the span's bytes were
    // not. The view points into utf8, which therefore has to stay alive until the bytes are
    // appended.
    const QString text = values.text(id);
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
    const Shown shown = shownAs(bytes);
    if (shown != Shown::AsText)
        appendShownBytes(line, bytes, shown);
    else
        line += shownValue(text).toStdString();
}

// A line of the label table cut at its arguments, given as markers that no label holds, in the
// order given; empty where one is missing or out of order.
std::vector<std::string> cutAt(const QString &line, const QStringList &markers) {
    // Gives one part more than there are markers, some possibly empty. With markers 1 and 2, a1b2c
    // becomes a, b and c. Each search starts behind the previous marker, so a translation that
    // puts its arguments in another order yields an empty list, and the caller then makes the line
    // as text.
    std::vector<std::string> parts;
    qsizetype from = 0;
    for (const QString &marker : markers) {
        const qsizetype at = line.indexOf(marker, from);
        if (at < 0)
            return {};
        parts.push_back(line.mid(from, at - from).toStdString());
        from = at + marker.size();
    }
    parts.push_back(line.mid(from).toStdString());
    return parts;
}
} // namespace

QString diffLine(const SettingsDiffEntry &entry, TranslateEnum language) {
    switch (entry.part) {
    case DiffPart::Teas:
        return teaLine(entry, language);
    case DiffPart::Settings:
        return settingsLine(entry, language);
    // Header, title and footer cells share one form of line.
    default:
        return textRowLine(entry, language);
    }
}

// Most keys are inserted for every entry, with null where they do not apply. The exceptions are
// the two file rows, present for settings entries, and the failing list, left out for deleted rows
// too.
QJsonObject diffJson(const SettingsDiffEntry &entry, TranslateEnum language) {
    QJsonObject object;
    object.insert(QLatin1String("part"), QLatin1String(partKey(entry.part)));
    object.insert(QLatin1String("change"), QLatin1String(changeKey(entry.change)));
    object.insert(QLatin1String("oldPosition"), positionValue(entry.oldPosition));
    object.insert(QLatin1String("newPosition"), positionValue(entry.newPosition));
    if (entry.part == DiffPart::Settings) {
        object.insert(QLatin1String("oldFileRow"),
                      entry.oldPosition >= 0 ? QJsonValue(entry.oldPosition + firstSettingsFileRow)
                                             : QJsonValue());
        // A deleted row has no row of its own in the new file, so this is null even where
        // newPosition is set.
        object.insert(QLatin1String("newFileRow"),
                      entry.change != DiffChange::Deleted && entry.newPosition >= 0
                          ? QJsonValue(entry.newPosition + firstSettingsFileRow)
                          : QJsonValue());
    }
    // Both stay null for text rows and wherever entry.field is negative.
    QJsonValue field;
    QJsonValue name;
    if (entry.field >= 0 && entry.part == DiffPart::Settings) {
        field = fieldInfo(SettingsField(entry.field)).key;
        name = fieldName(SettingsField(entry.field)).in(language);
    } else if (entry.field >= 0 && entry.part == DiffPart::Teas) {
        field = teaKey(TeaField(entry.field));
        name = (entry.field == int(TeaField::Index) ? TranslateExtension::indexTitle()
                                                    : TranslateExtension::nameTitle())
                   .in(language);
    }
    object.insert(QLatin1String("field"), field);
    object.insert(QLatin1String("fieldName"), name);
    const QStringList oldRow = entry.oldRowTexts();
    const QStringList newRow = entry.newRowTexts();
    // An entry without row texts that is not a move concerns a single cell. Its texts are then
    // written as strings, so an empty cell is "" while a side that does not exist is null: an
    // added header cell has oldText null and its text in newText.
    const bool cellChange =
        oldRow.isEmpty() && newRow.isEmpty() && entry.change != DiffChange::Moved;
    const bool hasOld = cellChange && entry.change != DiffChange::Inserted;
    const bool hasNew = cellChange && entry.change != DiffChange::Deleted;
    object.insert(QLatin1String("oldText"), hasOld ? QJsonValue(entry.oldText) : QJsonValue());
    object.insert(QLatin1String("newText"), hasNew ? QJsonValue(entry.newText) : QJsonValue());
    object.insert(QLatin1String("oldRow"),
                  oldRow.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(oldRow)));
    object.insert(QLatin1String("newRow"),
                  newRow.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(newRow)));
    object.insert(QLatin1String("asWritten"), entry.asWritten);
    QJsonValue rule;
    if (entry.part == DiffPart::Settings && entry.field >= 0 &&
        SettingsDiffEntry::hasRule(SettingsField(entry.field))) {
        const auto field = SettingsField(entry.field);
        const BrewingRule &checkedBy = *ruleOf(field);
        QJsonObject checked;
        checked.insert(QLatin1String("kind"), checkedBy.kindName());
        // Bounds are written for a range alone; other kinds of rule carry just their kind and
        // whether the value passes.
        if (checkedBy.kind == FieldRule::Range) {
            checked.insert(QLatin1String("low"), checkedBy.low);
            checked.insert(QLatin1String("high"), checkedBy.high);
        }
        checked.insert(QLatin1String("passes"), !entry.fails(field));
        rule = checked;
    }
    object.insert(QLatin1String("rule"), rule);
    // An empty list says that the row has no failing field, which differs from the key being
    // absent for a deleted row.
    if (entry.part == DiffPart::Settings && entry.change != DiffChange::Deleted) {
        QJsonArray failing;
        for (const SettingsFieldInfo &info : settingsFields()) {
            if (isChecked(info.field) && entry.fails(info.field))
                failing.append(info.key);
        }
        object.insert(QLatin1String("failing"), failing);
    }
    object.insert(QLatin1String("message"), diffLine(entry, language));
    return object;
}

DiffTextOutput::DiffTextOutput(FILE *out, TranslateEnum language, QString oldName, QString newName)
    : _out(out), _language(language), _oldName(std::move(oldName)), _newName(std::move(newName)),
      _failures(size_t(1) << (8 * sizeof(FieldMask))) {
    // Numbers that no row reaches and a cell no value is mark where the arguments go.
    constexpr int row = 2147483001;
    // Both markers fit an int and have the same number of digits, so neither can be found inside
    // the other.
    constexpr int was = 2147483002;
    const QString cells = QStringLiteral("\x01");
    // Gives three parts: before the row number, between it and the cells, and after the cells.
    _insertedShape = cutAt(TranslateExtension::diffRowInserted(row, cells).in(language),
                           {QString::number(row), cells});
    // Gives four parts, as the old row's number stands between the new one and the cells.
    _deletedShape = cutAt(TranslateExtension::diffRowDeleted(row, was, cells).in(language),
                          {QString::number(row), QString::number(was), cells});
}

// The table has a slot for each value a FieldMask can take, so the mask is a valid index without a
// check; a wider FieldMask would multiply its size. The table is not resized after construction,
// which keeps the returned reference valid.
const std::string &DiffTextOutput::failuresText(FieldMask failing) {
    std::optional<std::string> &text = _failures[failing];
    // An empty optional means not made yet. A mask without failures stores an empty string, so it
    // too is made only once.
    if (!text) {
        SettingsDiffEntry entry;
        entry.newFailures = failing;
        text = rowFailures(entry, _language).toStdString();
    }
    return *text;
}

// Joins the cut pieces with numbers and cells: piece, row, piece, then for a deleted row the old
// row and another piece, then the cells and the last piece. The result has to equal what
// settingsLine makes for the same entry.
bool DiffTextOutput::writeRowLine(const SettingsDiffEntry &entry) {
    const bool inserted = entry.change == DiffChange::Inserted;
    const std::vector<std::string> &shape = inserted ? _insertedShape : _deletedShape;
    // Tested before anything is written, so on false the caller can print the whole line without a
    // part of it appearing twice.
    if (shape.empty())
        return false;
    const auto appendNumber = [this](qint64 position) {
        char digits[24];
        // An int takes at most 11 characters, so the buffer suffices and the result needs no error
        // check. to_chars adds no terminator; the length comes from the returned pointer.
        const auto written = std::to_chars(std::begin(digits), std::end(digits),
                                           shownNumber(position, firstSettingsFileRow));
        _line.append(digits, size_t(written.ptr - digits));
    };
    _line.clear();
    _line += shape[0];
    appendNumber(entry.newPosition);
    _line += shape[1];
    if (!inserted) {
        appendNumber(entry.oldPosition);
        _line += shape[2];
    }
    // The caller has checked that values is not null. The ids are resolved through it in the order
    // of the cells.
    const SettingsValues &values = *entry.rowCells.values;
    for (size_t field = 0; field < entry.rowCells.ids.size(); ++field) {
        if (field > 0)
            _line += ", ";
        appendShownValue(_line, values, entry.rowCells.ids[field]);
    }
    // The last piece is index 2 for an inserted row and index 3 for a deleted one, hence back().
    _line += shape.back();
    if (inserted)
        _line += failuresText(entry.newFailures);
    _line += '\n';
    writeBytes(_out, QByteArrayView(_line.data(), qsizetype(_line.size())));
    return true;
}

void DiffTextOutput::write(const SettingsDiffEntry &entry) {
    // The count goes up before anything is printed, so the two name lines appear once, and equal
    // files print neither. Names are escaped so that a line break in a path cannot split its line.
    if (_entries++ == 0) {
        print(_out, QStringLiteral("--- ") + escapedText(_oldName));
        print(_out, QStringLiteral("+++ ") + escapedText(_newName));
    }
    // The short way needs the row's cells as ids with their values; entries without them, and
    // moves or single cells, are printed through diffLine.
    const bool rowOfValues =
        entry.part == DiffPart::Settings && entry.rowCells.values &&
        (entry.change == DiffChange::Inserted || entry.change == DiffChange::Deleted);
    if (rowOfValues && writeRowLine(entry))
        return;
    print(_out, diffLine(entry, _language));
}

void DiffTextOutput::finish() {
    flushBytes(_out);
}

DiffJsonOutput::DiffJsonOutput(FILE *out, TranslateEnum language)
    : _out(out), _language(language) {}

void DiffJsonOutput::write(const SettingsDiffEntry &entry) {
    const QByteArray object =
        QJsonDocument(diffJson(entry, _language)).toJson(QJsonDocument::Compact);
    // The separator goes before each object, because whether another entry follows is not known
    // while writing. The first gets the opening bracket, later ones a comma, and so none trails
    // after the last.
    writeBytes(_out, _entries++ == 0 ? "[\n" : ",\n");
    writeBytes(_out, object);
}

void DiffJsonOutput::finish() {
    // With no entries the opening bracket was not written, so the whole empty array is written
    // here and the output is still valid JSON.
    writeBytes(_out, _entries == 0 ? "[]\n" : "\n]\n");
    flushBytes(_out);
}
