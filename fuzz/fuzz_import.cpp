// Any bytes through the whole import into a workbook that holds a file and pending edits. Either
// the import names the finding a plain reading of the layout expects and the workbook is as it
// was, or it loads what that reading expects, exports it, and the export imports to the same.

#include "format/settings_layout.h"
#include "fuzz_support.h"
#include "i18n/translate_enum.h"
#include "i18n/user_facing_error.h"
#include "support/fake_file_dialogs.h"
#include "workbook/csv_vm.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

using fuzz::RefCell;
using fuzz::view;

const QString fuzzPath = QStringLiteral("fuzz.csv");
const QString samplePath = QStringLiteral("sample.csv");
const QString exportPath = QStringLiteral("export.csv");

const QByteArray sampleFile("\"Teabrew settings\",v1\r\n"
                            "5,9\r\n"
                            "Oolong,\"Green, fine\"\r\n"
                            ",temp,soak,water,rest1,stir1,rest2,stir2,species\r\n"
                            "85,100,300,25,25,25,25,1\r\n"
                            "end");

// What the import should give for the bytes: the file's parts, or the first finding.
struct Expected {
    std::optional<LocalizedText> finding;
    // The row the finding names, 0 for none.
    int findingRow = 0;
    // Too few rows, some of them ended by LF alone.
    bool lfRowEnds = false;
    QStringList headerRow;
    QList<TeaModel> teas;
    QStringList titleRow;
    QList<DataModel> rows;
    QStringList footerRow;
};

std::optional<LocalizedText> textRow(int rowNumber, const QList<RefCell> &cells, QStringList &texts,
                                     int &findingRow) {
    findingRow = rowNumber;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (cells[i].number())
            return TranslateExtension::numberInTextRow(rowNumber, int(i) + 1);
        texts.append(cells[i].text());
    }
    return std::nullopt;
}

// The layout read plainly from the reference rows: header, tea indexes, tea names, title, the
// settings rows of eight cells or more, footer; at least five rows.
Expected expectedLayout(const QByteArray &bytes, const QList<QList<RefCell>> &rows) {
    Expected out;
    const int count = int(rows.size());
    if (count < 5) {
        // Rows that end with LF alone, as LF read as a row end would end them.
        int loneLf = 0;
        fuzz::referenceRows(view(bytes), nullptr, true, &loneLf);
        out.lfRowEnds = loneLf > 0;
        out.finding = out.lfRowEnds ? TranslateExtension::tooFewRowsLfLineEnds(count)
                                    : TranslateExtension::tooFewRows(count);
        return out;
    }
    if ((out.finding = textRow(1, rows[0], out.headerRow, out.findingRow)))
        return out;
    out.findingRow = 2;
    for (qsizetype i = 0; i < rows[1].size(); ++i) {
        const auto number = rows[1][i].number();
        if (!number || !number->isInteger()) {
            out.finding = TranslateExtension::notInteger(2, int(i) + 1);
            return out;
        }
        out.teas.append(TeaModel{number->integer, QString()});
    }
    out.findingRow = 3;
    if (rows[2].size() < out.teas.size()) {
        out.finding =
            TranslateExtension::nameRowTooShort(int(rows[2].size()), int(out.teas.size()));
        return out;
    }
    for (qsizetype i = 0; i < out.teas.size(); ++i) {
        if (rows[2][i].number()) {
            out.finding = TranslateExtension::numberAtTeaName(3, int(i) + 1);
            return out;
        }
        out.teas[i].name = rows[2][i].text();
    }
    if ((out.finding = textRow(4, rows[3], out.titleRow, out.findingRow)))
        return out;
    for (int r = 4; r < count - 1; ++r) {
        out.findingRow = r + 1;
        if (rows[r].size() < DataModel::fieldCount) {
            out.finding = TranslateExtension::settingsRowTooShort(r + 1, int(rows[r].size()));
            return out;
        }
        DataModel row;
        for (int i = 0; i < DataModel::fieldCount; ++i) {
            const RefCell &cell = rows[r][i];
            const auto number = cell.number();
            row.field(i) = number ? canonicalText(*number) : cell.text();
        }
        out.rows.append(row);
    }
    out.finding = textRow(count, rows[count - 1], out.footerRow, out.findingRow);
    return out;
}

bool startsWithConflictMarker(std::string_view s, size_t at) {
    const std::string_view markers[] = {"<<<<<<<", "=======", ">>>>>>>"};
    return std::any_of(std::begin(markers), std::end(markers), [&](std::string_view marker) {
        const size_t after = at + marker.size();
        return s.substr(at, marker.size()) == marker &&
               (after == s.size() || s[after] == '\r' || s[after] == '\n' || s[after] == ' ');
    });
}

// The first row a merge left unresolved: one whose text starts with a marker, or one with an
// unquoted cell where a line ended by LF alone is followed by one.
std::optional<LocalizedText> expectedConflict(std::string_view s,
                                              const QList<QList<RefCell>> &rows) {
    const auto conflictAt = [&](int row, size_t at) {
        const size_t lineEnd = std::min(s.find_first_of("\r\n", at), s.size());
        const auto line = std::count(s.begin(), s.begin() + qsizetype(at), '\n') + 1;
        return TranslateExtension::mergeConflict(
            row, qint64(line),
            QString::fromUtf8(s.data() + at, qsizetype(std::min<size_t>(lineEnd - at, 60))));
    };
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<RefCell> &row = rows[r];
        if (!row.isEmpty() && !row[0].quoted && startsWithConflictMarker(s, row[0].at))
            return conflictAt(int(r) + 1, row[0].at);
        for (const RefCell &cell : row) {
            if (cell.quoted)
                continue;
            for (qsizetype k = 0; k < cell.bytes.size(); ++k) {
                const size_t next = cell.at + size_t(k) + 1;
                if (cell.bytes[k] == '\n' && startsWithConflictMarker(s, next))
                    return conflictAt(int(r) + 1, next);
            }
        }
    }
    return std::nullopt;
}

// The layout's finding, or, when a quote still open at the end opened at or before the row
// where the layout breaks, that quote, or where a merge left markers, the first of them; UTF-8
// after an optional BOM comes first.
Expected expectedImport(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!fuzz::isValidUtf8(bytes)) {
        Expected out;
        out.finding = TranslateExtension::notUtf8();
        return out;
    }
    std::optional<fuzz::RefPosition> unclosed;
    const QList<QList<RefCell>> rows = fuzz::referenceRows(view(bytes), &unclosed);
    // A lone quote after the last row opens no cell and starts no row: it swallowed nothing.
    if (unclosed && unclosed->row > rows.size())
        unclosed.reset();
    Expected out = expectedLayout(bytes, rows);
    // Too few rows where rows end with LF alone is named so, whatever quote the LF left open.
    const bool breaksAfter =
        rows.size() < 5 || (out.finding && unclosed && out.findingRow >= unclosed->row);
    if (unclosed && breaksAfter && !out.lfRowEnds)
        out.finding = TranslateExtension::unclosedQuote(unclosed->row, unclosed->cell);
    // Whatever breaks in a file a merge left unresolved, the finding is its first marker.
    if (out.finding) {
        if (auto conflict = expectedConflict(view(bytes), rows))
            out.finding = std::move(conflict);
    }
    return out;
}

// What a settings row becomes once exported and imported again: a number column is written
// as its text, so a text that reads as a number comes back as its canonical text unless the
// writer had to quote it anyway (a comma, quote, CR or LF); the species keeps its text.
DataModel rowAfterExport(DataModel row) {
    for (int i = 0; i < DataModel::fieldCount; ++i) {
        QString &text = row.field(i);
        const bool quoted = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
        });
        if (SettingsField(i) == SettingsField::TeaSpecies || quoted)
            continue;
        if (const auto number = readNumber(text))
            text = canonicalText(*number);
    }
    return row;
}

QByteArray describeRow(const QStringList &row) {
    QByteArray out;
    for (const QString &cell : row)
        out.append('[').append(fuzz::quoted(cell)).append(']');
    return out;
}

QByteArray describeRow(const DataModel &row) {
    QStringList cells;
    for (int i = 0; i < DataModel::fieldCount; ++i)
        cells.append(row.field(i));
    return describeRow(cells);
}

QByteArray describeTeas(const QList<TeaModel> &teas) {
    QByteArray out;
    for (const TeaModel &tea : teas)
        out.append(QByteArray::number(tea.index))
            .append('=')
            .append(fuzz::quoted(tea.name))
            .append(' ');
    return out;
}

void checkSame(const QStringList &got, const QStringList &want, const char *what) {
    FUZZ_CHECK(got == want, "%s: %s, expected %s", what, describeRow(got).constData(),
               describeRow(want).constData());
}

QList<DataModel> rowList(const SettingsRows &rows) {
    QList<DataModel> list;
    list.reserve(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row)
        list.append(rows.at(row));
    return list;
}

void checkSameRows(const QList<DataModel> &got, const QList<DataModel> &want, const char *what) {
    FUZZ_CHECK(got.size() == want.size(), "%s: %lld settings rows, expected %lld", what,
               static_cast<long long>(got.size()), static_cast<long long>(want.size()));
    for (qsizetype i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(got[i] == want[i], "%s: settings row %lld is %s, expected %s", what,
                   static_cast<long long>(i + 1), describeRow(got[i]).constData(),
                   describeRow(want[i]).constData());
    }
}

void checkSameTeas(const QList<TeaModel> &got, const QList<TeaModel> &want, const char *what) {
    FUZZ_CHECK(got == want, "%s: teas %s, expected %s", what, describeTeas(got).constData(),
               describeTeas(want).constData());
}

// Everything of the workbook an import may change, taken apart from it.
struct Snapshot {
    QStringList headerRow;
    TeaList teasObject;
    QList<TeaModel> teas;
    QStringList titleRow;
    QList<DataModel> rows;
    QStringList footerRow;
    CsvVm::PendingEdits modifiedValues;
    CsvVm::PendingEdits modifiedTeas;
    QString filePath;
    std::optional<bool> validity;
    bool allValid = false;

    explicit Snapshot(const CsvVm &vm)
        : headerRow(vm.headerRow().toList()), teasObject(vm.teas()), teas(*vm.teas()),
          titleRow(vm.titleRow().toList()), rows(rowList(vm.rows())),
          footerRow(vm.footerRow().toList()), modifiedValues(vm.modifiedValues()),
          modifiedTeas(vm.modifiedTeas()), filePath(vm.filePath()),
          validity(vm.validity(QStringLiteral("restTime1"), 0)), allValid(vm.isAllValid()) {}

    void checkUnchanged(const CsvVm &vm) const {
        checkSame(vm.headerRow().toList(), headerRow, "header after a finding");
        FUZZ_CHECK(vm.teas() == teasObject, "the tea list object changed after a finding");
        checkSameTeas(*vm.teas(), teas, "teas after a finding");
        checkSame(vm.titleRow().toList(), titleRow, "title after a finding");
        checkSameRows(rowList(vm.rows()), rows, "rows after a finding");
        checkSame(vm.footerRow().toList(), footerRow, "footer after a finding");
        FUZZ_CHECK(vm.modifiedValues() == modifiedValues && vm.modifiedTeas() == modifiedTeas,
                   "pending edits changed after a finding");
        FUZZ_CHECK(vm.filePath() == filePath, "imported path changed after a finding");
        FUZZ_CHECK(vm.validity(QStringLiteral("restTime1"), 0) == validity &&
                       vm.isAllValid() == allValid,
                   "check results changed after a finding");
    }
};

struct Workbook {
    FakeFileDialogs dialogs;
    fuzz::MemoryFiles files;
    CsvVm vm{dialogs, files};
    int changes = 0;

    Workbook() {
        QObject::connect(&vm, &CsvVm::changed, [this] { ++changes; });
    }

    // Throws what the import throws.
    void import(const QString &path, const QByteArray &bytes) {
        files.files.insert(path, bytes);
        vm.importFrom(path);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Expected expected = expectedImport(bytes);

    // A workbook with a file, an edit and a check result, so that "unchanged" means something.
    Workbook workbook;
    workbook.import(samplePath, sampleFile);
    workbook.vm.markModified(0, QStringLiteral("waterTemp"), QStringLiteral("90"));
    workbook.vm.markModifiedTea(1, QStringLiteral("name"), QStringLiteral("Black"));
    workbook.vm.setValidity(QStringLiteral("restTime1"), 0, false);
    const Snapshot before(workbook.vm);
    workbook.changes = 0;

    std::optional<LocalizedText> finding;
    try {
        workbook.import(fuzzPath, bytes);
    } catch (const SpreadsheetShapeRefused &named) {
        finding = named.message();
        // A finding told by what a spreadsheet wrote is the strict one, at its row, and the file
        // reads once read as a spreadsheet wrote it.
        if (named.cause() != SpreadsheetShapeRefused::Cause::LfRowEnds) {
            FUZZ_CHECK(expected.finding && named.row() == expected.findingRow,
                       "\"%s\" names row %d, expected %s at row %d",
                       named.message().en.toUtf8().constData(), named.row(),
                       expected.finding ? expected.finding->en.toUtf8().constData() : "success",
                       expected.findingRow);
            Workbook asMeant;
            try {
                asMeant.files.files.insert(fuzzPath, bytes);
                asMeant.vm.importFrom(fuzzPath, FileReading::FromSpreadsheet);
            } catch (const UserFacingError &error) {
                FUZZ_CHECK(false, "\"%s\", yet read as a spreadsheet wrote it: %s",
                           named.message().en.toUtf8().constData(),
                           error.message().en.toUtf8().constData());
            }
            finding = expected.finding;
        }
    } catch (const UserFacingError &error) {
        finding = error.message();
    }

    if (finding || expected.finding) {
        FUZZ_CHECK(finding && expected.finding, "import %s, expected %s",
                   finding ? finding->en.toUtf8().constData() : "succeeded",
                   expected.finding ? expected.finding->en.toUtf8().constData() : "success");
        FUZZ_CHECK(finding->en == expected.finding->en && finding->zh == expected.finding->zh,
                   "finding \"%s\", expected \"%s\"", finding->en.toUtf8().constData(),
                   expected.finding->en.toUtf8().constData());
        before.checkUnchanged(workbook.vm);
        FUZZ_CHECK(workbook.changes == 0, "a failed import notified");
        return 0;
    }

    CsvVm &vm = workbook.vm;
    checkSame(vm.headerRow().toList(), expected.headerRow, "header");
    checkSameTeas(*vm.teas(), expected.teas, "teas");
    checkSame(vm.titleRow().toList(), expected.titleRow, "title");
    checkSameRows(rowList(vm.rows()), expected.rows, "rows");
    checkSame(vm.footerRow().toList(), expected.footerRow, "footer");
    FUZZ_CHECK(vm.teas() != before.teasObject && before.teasObject->isEmpty(),
               "the old tea list object was neither replaced nor emptied");
    FUZZ_CHECK(!vm.hasPendingEdits() && vm.filePath() == fuzzPath,
               "edits or path survived the import");
    FUZZ_CHECK(workbook.changes == 1 && vm.lastChange().kind == WorkbookChange::Kind::Reloaded,
               "import notified %d times", workbook.changes);

    // Every value was checked as it was read, with the rules an edit of its text would apply.
    qint64 failing = 0;
    for (int row = 0; row < vm.rows().size(); ++row) {
        for (const SettingsFieldInfo &info : settingsFields()) {
            const auto rule =
                vm.checkSettingsText(row, info.field, vm.rows()[row].field(info.field));
            if (!rule)
                continue;
            failing += *rule ? 0 : 1;
            FUZZ_CHECK(vm.validity(info.validityKey, row) == rule,
                       "row %d, %s: the loaded result differs from the rule's", row + 1,
                       info.key.toUtf8().constData());
        }
    }
    FUZZ_CHECK(vm.failingCount() == failing, "%lld failing cells counted, %lld found",
               static_cast<long long>(vm.failingCount()), static_cast<long long>(failing));

    // Export, then import the export into a fresh workbook.
    const QByteArray exported = vm.settingsFileText();
    FUZZ_CHECK(vm.exportText() == exported, "no edit is pending, yet the export text differs");
    vm.exportTo(exportPath);
    FUZZ_CHECK(workbook.files.files.value(exportPath) == exported,
               "exportTo wrote other bytes than settingsFileText");

    Workbook again;
    try {
        again.import(fuzzPath, exported);
    } catch (const UserFacingError &error) {
        FUZZ_CHECK(false, "the export \"%s\" does not import again: %s",
                   exported.toPercentEncoding().constData(),
                   error.message().en.toUtf8().constData());
    }
    checkSame(again.vm.headerRow().toList(), vm.headerRow().toList(), "header after export");
    checkSameTeas(*again.vm.teas(), *vm.teas(), "teas after export");
    checkSame(again.vm.titleRow().toList(), vm.titleRow().toList(), "title after export");
    checkSame(again.vm.footerRow().toList(), vm.footerRow().toList(), "footer after export");
    QList<DataModel> rowsAfterExport;
    for (const DataModel &row : rowList(vm.rows()))
        rowsAfterExport.append(rowAfterExport(row));
    checkSameRows(rowList(again.vm.rows()), rowsAfterExport, "rows after export");
    // The canonical form is a fixed point once those texts are their numbers: the export of an
    // export is the same bytes where no row changed, and the next export is where one did.
    const QByteArray twice = again.vm.settingsFileText();
    if (rowsAfterExport == rowList(vm.rows())) {
        FUZZ_CHECK(twice == exported, "the export of \"%s\" is written otherwise again",
                   exported.toPercentEncoding().constData());
        return 0;
    }
    Workbook third;
    try {
        third.import(fuzzPath, twice);
    } catch (const UserFacingError &error) {
        FUZZ_CHECK(false, "the export \"%s\" does not import again: %s",
                   twice.toPercentEncoding().constData(), error.message().en.toUtf8().constData());
    }
    FUZZ_CHECK(third.vm.settingsFileText() == twice,
               "the export of \"%s\" is written otherwise a third time",
               twice.toPercentEncoding().constData());
    return 0;
}
