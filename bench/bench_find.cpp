// Times find and replace on one settings file (bench/gen_settings.py writes one), on the
// workbook alone.
//
//   bench_find find FILE     count() of a text in many cells and of one in a single cell, a
//                            next() and an ordinal() that go through the whole file, and
//                            matches() per cell: with the rows in file order and nothing
//                            pending, with a tenth of the rows pending, and with the rows moved
//   bench_find replace FILE  replaceAll everywhere and in one column, its undo and its redo
//
// Output: one "key<TAB>value" line per measure, in milliseconds (nanoseconds for matches()),
// the median of seven runs; the first count() of a finder, which matches the stored values,
// once.

#include "measuring.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "workbook/cell_finder.h"
#include "workbook/csv_vm.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int runs = 7;

template <typename Step> double medianMilliseconds(Step step) {
    std::vector<double> times;
    times.reserve(runs);
    for (int run = 0; run < runs; ++run)
        times.push_back(millisecondsOf(step));
    return median(std::move(times));
}

void print(const std::string &key, double value) {
    std::printf("%s\t%.6g\n", key.c_str(), value);
}

struct Workbook {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm vm{dialogs, files};
};

// A text that no generated file holds.
const QString needle = QStringLiteral("needle");

// One state of the workbook, each search a fresh finder.
void measureFinds(CsvVm &vm, const std::string &state) {
    const int rows = int(vm.rows().size());
    const FoundCell last{CheckedCell::Table::Settings, rows - 1, int(SettingsField::TeaSpecies)};
    CellFinder many(vm, QStringLiteral("5"), Qt::CaseInsensitive);
    print(state + "_count_first_ms", millisecondsOf([&] { many.count(); }));
    print(state + "_count_many_ms", medianMilliseconds([&] { many.count(); }));
    print(state + "_many_matches", double(many.count()));
    const CellFinder one(vm, needle, Qt::CaseInsensitive);
    if (one.count() != 1 || !one.matches(last))
        std::fprintf(stderr, "%s: the needle is not in the last row alone\n", state.c_str());
    print(state + "_count_one_ms", medianMilliseconds([&] { one.count(); }));
    // From the one match round the file to itself, either way.
    print(state + "_next_round_ms", medianMilliseconds([&] { one.next(last, true); }));
    print(state + "_previous_round_ms", medianMilliseconds([&] { one.next(last, false); }));
    print(state + "_ordinal_last_ms", medianMilliseconds([&] { one.ordinal(last); }));
    int matching = 0;
    const double columnMs = medianMilliseconds([&] {
        for (int row = 0; row < rows; ++row)
            matching += many.matches({CheckedCell::Table::Settings, row, 0}) ? 1 : 0;
    });
    print(state + "_matches_ns", columnMs * 1e6 / rows);
}

int finds(const QString &path) {
    Workbook book;
    book.vm.importFrom(path);
    const int rows = int(book.vm.rows().size());
    print("rows", rows);
    // The needle stored in the last row: written, so that the rows stay in file order.
    book.vm.editSettingsCell(rows - 1, SettingsField::TeaSpecies, needle,
                             book.vm.importGeneration());
    QTemporaryDir dir;
    book.vm.exportTo(dir.filePath(QStringLiteral("needle.csv")));
    measureFinds(book.vm, "file_order");

    // Every tenth row's water temperature pending.
    QList<QStringList> texts;
    for (int row = 0; row < rows; ++row)
        texts.append({row % 10 == 0 ? QStringLiteral("81.5")
                                    : book.vm.settingsText(row, SettingsField::WaterTemp)});
    book.vm.pasteSettings(0, SettingsField::WaterTemp, texts);
    print("pending_rows", double(book.vm.modifiedValues().size()));
    measureFinds(book.vm, "pending");

    book.vm.undo();
    book.vm.moveRows(0, 1, 1);
    measureFinds(book.vm, "moved");
    return 0;
}

int replaces(const QString &path) {
    Workbook book;
    book.vm.importFrom(path);
    print("rows", double(book.vm.rows().size()));
    struct Replace {
        const char *name;
        QString text;
        QString with;
        FindScope scope;
    };
    const std::vector<Replace> replaces = {
        {"everywhere", QStringLiteral("1"), QStringLiteral("7"), {}},
        {"species",
         QString::fromUtf8("茶"),
         QStringLiteral("tea"),
         {CheckedCell::Table::Settings, int(SettingsField::TeaSpecies), {}}},
    };
    for (const Replace &replace : replaces) {
        std::vector<double> replaceMs;
        std::vector<double> undoMs;
        std::vector<double> redoMs;
        for (auto *times : {&replaceMs, &undoMs, &redoMs})
            times->reserve(runs);
        qint64 cells = 0;
        for (int run = 0; run < runs; ++run) {
            replaceMs.push_back(millisecondsOf([&] {
                cells = book.vm.replaceAll(replace.text, replace.with, Qt::CaseInsensitive,
                                           replace.scope);
            }));
            undoMs.push_back(millisecondsOf([&] { book.vm.undo(); }));
            redoMs.push_back(millisecondsOf([&] { book.vm.redo(); }));
            book.vm.undo();
        }
        for (auto *times : {&replaceMs, &undoMs, &redoMs})
            std::sort(times->begin(), times->end());
        const std::string name = replace.name;
        print(name + "_cells", double(cells));
        print(name + "_replace_ms", replaceMs[runs / 2]);
        print(name + "_undo_ms", undoMs[runs / 2]);
        print(name + "_redo_ms", redoMs[runs / 2]);
    }
    return 0;
}

} // namespace

// A benchmark that throws stops there, which is what it should do.
int main(int argc, char **argv) { // NOLINT(bugprone-exception-escape)
    QCoreApplication application(argc, argv);
    const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "find" && mode != "replace") {
        std::fprintf(stderr, "usage: %s find|replace FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    return mode == "find" ? finds(path) : replaces(path);
}
