// Times the workbook's merge with its file changed on disk against an import of that file, in one
// interleaved run (bench/gen_settings.py writes the file).
//
//   bench_workbook_merge FILE [CHANGES [THEIRS]]
//
// The workbook imports FILE and takes CHANGES (default 1,000) scattered edits; the file on disk
// is then rewritten with CHANGES other scattered cells changed, or replaced by THEIRS (another
// program's version of FILE, with rows inserted, deleted and moved as well). Each round times an
// import of the rewritten file into a second workbook and the merge of it into the first (undone
// after), in turn. Output: one "key<TAB>value" line per measure: the median milliseconds of each,
// their ratio and its spread (the lowest and highest ratio of a round), and the load average.

#include "measuring.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "workbook/csv_vm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 7;

struct Workbook {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm vm{dialogs, files};
};

void print(const std::string &key, double value) {
    std::printf("%s\t%.6g\n", key.c_str(), value);
}

double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readLine().split(' ').value(0).toDouble();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_workbook_merge FILE [CHANGES [THEIRS]]\n");
        return 2;
    }
    const int changes = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merged.csv"));
    QFile::copy(QString::fromLocal8Bit(argv[1]), path);

    Workbook mine;
    mine.vm.importFrom(path);
    const auto rows = int(mine.vm.rows().size());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    // Mine: water temperatures; theirs: soaking times, so that no change meets another.
    for (int change = 0; change < changes; ++change) {
        const int row = anyRow(random);
        mine.vm.editSettingsCell(row, SettingsField::WaterTemp, QString::number(80 + change % 20),
                                 mine.vm.importGeneration());
        mine.vm.closeTypingStep();
    }
    if (argc > 3) {
        QFile::remove(path);
        QFile::copy(QString::fromLocal8Bit(argv[3]), path);
    } else {
        Workbook theirs;
        theirs.vm.importFrom(path);
        for (int change = 0; change < changes; ++change)
            theirs.vm.markModified(anyRow(random), QStringLiteral("soakingTime"),
                                   QString::number(3000 - change % 100));
        theirs.vm.exportTo(path);
    }

    std::vector<double> imports;
    std::vector<double> merges;
    std::vector<double> ratios;
    int steps = 0;
    for (int round = 0; round < rounds; ++round) {
        const double import = millisecondsOf([&] {
            Workbook fresh;
            fresh.vm.importFrom(path);
        });
        const int before = mine.vm.history().index();
        const double merge = millisecondsOf([&] { mine.vm.mergeFrom(path); });
        steps = std::max(steps, mine.vm.history().index() - before);
        mine.vm.undo();
        imports.push_back(import);
        merges.push_back(merge);
        ratios.push_back(merge / import);
    }
    print("rows", rows);
    print("changes_each_side", changes);
    print("import_ms", median(imports));
    print("merge_ms", median(merges));
    print("merge_to_import", median(ratios));
    print("ratio_low", *std::min_element(ratios.begin(), ratios.end()));
    print("ratio_high", *std::max_element(ratios.begin(), ratios.end()));
    print("undo_steps", steps);
    print("load_average", loadAverage());
    return 0;
}
