#include "cli/diff_output.h"

#include "cli/command_options.h"
#include "cli/escaped_text.h"
#include "model/settings_field.h"
#include "rules/brewing_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <utility>

namespace {

// Settings rows begin at row 5 of the file.
constexpr qint64 firstSettingsFileRow = 5;

// A settings value bare where it cannot be taken for anything else (a list of them is comma
// separated), else quoted.
QString shownValue(const QString &text) {
    const bool bare = !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace() &&
                      !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\\') &&
                      escapedText(text) == text;
    return bare ? text : quotedText(text);
}

// A cell's text as the entry's part shows it: settings values and tea indexes as values, the
// texts of text rows and tea names in quotes, texts as written bare as the file has them.
QString shownText(const SettingsDiffEntry &entry, const QString &text, int field) {
    if (entry.asWritten)
        return escapedText(text);
    if (entry.part == DiffPart::Settings ||
        (entry.part == DiffPart::Teas && field == int(TeaField::Index)))
        return shownValue(text);
    return quotedText(text);
}

QString shownRow(const SettingsDiffEntry &entry, const QStringList &texts) {
    QStringList shown;
    for (qsizetype field = 0; field < texts.size(); ++field)
        shown << shownText(entry, texts.at(field), int(field));
    return shown.join(QLatin1String(", "));
}

LocalizedText fieldName(SettingsField field) {
    return TranslateExtension::columnTitle(fieldInfo(field).title);
}

// "; fails: Water temperature (80-99), ..." for a new row's failing fields; empty where none.
QString rowFailures(const SettingsDiffEntry &entry, TranslateEnum language) {
    QStringList failing;
    for (int field = 0; field < settingsFieldCount; ++field) {
        const auto settingsField = SettingsField(field);
        if (SettingsDiffEntry::hasRule(settingsField) && entry.fails(settingsField))
            failing << TranslateExtension::diffFieldRule(fieldName(settingsField),
                                                         ruleOf(settingsField)->diffText())
                           .in(language);
    }
    return failing.isEmpty()
               ? QString()
               : TranslateExtension::diffRowFails(failing.join(QLatin1String(", "))).in(language);
}

int shownNumber(qint64 position, qint64 first) {
    return int(position + first);
}

QString asWrittenMark(const SettingsDiffEntry &entry, TranslateEnum language) {
    return entry.asWritten ? TranslateExtension::diffAsWritten().in(language) : QString();
}

QString textRowLine(const SettingsDiffEntry &entry, TranslateEnum language) {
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
    default:
        return TranslateExtension::diffChanged(where, shownText(entry, entry.oldText, -1),
                                               shownText(entry, entry.newText, -1))
                   .in(language) +
               asWrittenMark(entry, language);
    }
}

QString teaLine(const SettingsDiffEntry &entry, TranslateEnum language) {
    const int tea = shownNumber(entry.newPosition, 1);
    switch (entry.change) {
    case DiffChange::Inserted:
        return TranslateExtension::diffTeaInserted(tea, shownRow(entry, entry.newRow)).in(language);
    case DiffChange::Deleted:
        return TranslateExtension::diffTeaDeleted(tea, shownNumber(entry.oldPosition, 1),
                                                  shownRow(entry, entry.oldRow))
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
        return TranslateExtension::diffRowInserted(row, shownRow(entry, entry.newRow))
                   .in(language) +
               rowFailures(entry, language);
    case DiffChange::Deleted:
        return TranslateExtension::diffRowDeleted(
                   row, shownNumber(entry.oldPosition, firstSettingsFileRow),
                   shownRow(entry, entry.oldRow))
            .in(language);
    case DiffChange::Moved:
        return TranslateExtension::diffRowMoved(
                   row, shownNumber(entry.oldPosition, firstSettingsFileRow))
            .in(language);
    case DiffChange::Changed:
        break;
    }
    const auto field = SettingsField(entry.field);
    QString line =
        TranslateExtension::diffChanged(TranslateExtension::diffRowField(row, fieldName(field)),
                                        shownText(entry, entry.oldText, entry.field),
                                        shownText(entry, entry.newText, entry.field))
            .in(language) +
        asWrittenMark(entry, language);
    if (SettingsDiffEntry::hasRule(field) && entry.fails(field))
        return line + TranslateExtension::diffFails(ruleOf(field)->diffText()).in(language);
    // A value that passes may leave its row failing: a shorter soaking time, its budget.
    return line + rowFailures(entry, language);
}

void print(FILE *to, const QString &line) {
    writeBytes(to, (line + QLatin1Char('\n')).toUtf8());
}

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

QJsonValue positionValue(qint64 position) {
    return position >= 0 ? QJsonValue(position) : QJsonValue();
}

} // namespace

QString diffLine(const SettingsDiffEntry &entry, TranslateEnum language) {
    switch (entry.part) {
    case DiffPart::Teas:
        return teaLine(entry, language);
    case DiffPart::Settings:
        return settingsLine(entry, language);
    default:
        return textRowLine(entry, language);
    }
}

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
        object.insert(QLatin1String("newFileRow"),
                      entry.change != DiffChange::Deleted && entry.newPosition >= 0
                          ? QJsonValue(entry.newPosition + firstSettingsFileRow)
                          : QJsonValue());
    }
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
    const bool cellChange =
        entry.oldRow.isEmpty() && entry.newRow.isEmpty() && entry.change != DiffChange::Moved;
    const bool hasOld = cellChange && entry.change != DiffChange::Inserted;
    const bool hasNew = cellChange && entry.change != DiffChange::Deleted;
    object.insert(QLatin1String("oldText"), hasOld ? QJsonValue(entry.oldText) : QJsonValue());
    object.insert(QLatin1String("newText"), hasNew ? QJsonValue(entry.newText) : QJsonValue());
    object.insert(QLatin1String("oldRow"),
                  entry.oldRow.isEmpty() ? QJsonValue()
                                         : QJsonValue(QJsonArray::fromStringList(entry.oldRow)));
    object.insert(QLatin1String("newRow"),
                  entry.newRow.isEmpty() ? QJsonValue()
                                         : QJsonValue(QJsonArray::fromStringList(entry.newRow)));
    object.insert(QLatin1String("asWritten"), entry.asWritten);
    QJsonValue rule;
    if (entry.part == DiffPart::Settings && entry.field >= 0 &&
        SettingsDiffEntry::hasRule(SettingsField(entry.field))) {
        const auto field = SettingsField(entry.field);
        const BrewingRule &checkedBy = *ruleOf(field);
        QJsonObject checked;
        checked.insert(QLatin1String("kind"), checkedBy.kindName());
        if (checkedBy.kind == FieldRule::Range) {
            checked.insert(QLatin1String("low"), checkedBy.low);
            checked.insert(QLatin1String("high"), checkedBy.high);
        }
        checked.insert(QLatin1String("passes"), !entry.fails(field));
        rule = checked;
    }
    object.insert(QLatin1String("rule"), rule);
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
    : _out(out), _language(language), _oldName(std::move(oldName)), _newName(std::move(newName)) {}

void DiffTextOutput::write(const SettingsDiffEntry &entry) {
    if (_entries++ == 0) {
        print(_out, QStringLiteral("--- ") + escapedText(_oldName));
        print(_out, QStringLiteral("+++ ") + escapedText(_newName));
    }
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
    writeBytes(_out, _entries++ == 0 ? "[\n" : ",\n");
    writeBytes(_out, object);
}

void DiffJsonOutput::finish() {
    writeBytes(_out, _entries == 0 ? "[]\n" : "\n]\n");
    flushBytes(_out);
}
