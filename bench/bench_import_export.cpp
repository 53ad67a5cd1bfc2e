// Times the editor's import and export of one settings file along the whole path the editor
// takes (file read, decoding, parsing, layout check, filling the workbook; then writing the file
// back atomically), or measures the peak memory of one import.
//
//   bench_import_export fresh FILE [RUNS]   the first import of this process, then RUNS more
//                                           imports and RUNS exports, a line each: op (first,
//                                           import, export), bytes, seconds; after the first,
//                                           memory, file bytes, baseline KiB, peak KiB; last,
//                                           roundtrip, identical or differs
//   bench_import_export memory FILE         line:  memory, file bytes, baseline KiB, peak KiB
//   bench_import_export checks FILE [RUNS]  line:  checks, checked cells, median import seconds,
//                                                  median seconds of reading with and without
//                                                  the value checks, bytes of the results

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "workbook/csv_vm.h"
#include "workbook/validity_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

double median(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

template <typename Step> double secondsOf(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

void printSeconds(const char *op, qint64 bytes, double seconds) {
    std::printf("%s\t%lld\t%.6f\n", op, static_cast<long long>(bytes), seconds);
}

// Peak resident memory of this process so far, in KiB.
long peakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
    return usage.ru_maxrss / 1024;
#else
    return usage.ru_maxrss;
#endif
}

void printMemory(qint64 bytes, long baselineKib, long peakKib) {
    std::printf("memory\t%lld\t%ld\t%ld\n", static_cast<long long>(bytes), baselineKib, peakKib);
}

// Run in a process of its own, so that the first import meets what a user's first one meets:
// nothing allocated or initialised before it.
int fresh(const QString &path, int runs) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString exportPath = dir.filePath(QStringLiteral("export.csv"));
    const qint64 bytes = QFileInfo(path).size();
    FakeFileDialogs dialogs;
    LocalTextFiles files;

    auto workbook = std::make_unique<CsvVm>(dialogs, files);
    const long baseline = peakRssKib();
    const double first = secondsOf([&] { workbook->importFrom(path); });
    const long peak = peakRssKib();
    printSeconds("first", bytes, first);
    printMemory(bytes, baseline, peak);

    for (int run = 0; run < runs; ++run) {
        // Freeing the previous workbook is not part of an import.
        workbook.reset();
        workbook = std::make_unique<CsvVm>(dialogs, files);
        printSeconds("import", bytes, secondsOf([&] { workbook->importFrom(path); }));
    }
    for (int run = 0; run < runs; ++run) {
        const double seconds = secondsOf([&] { workbook->exportTo(exportPath); });
        printSeconds("export", QFileInfo(exportPath).size(), seconds);
    }

    const bool identical = files.readAll(exportPath) == files.readAll(path);
    std::printf("roundtrip\t%s\n", identical ? "identical" : "differs");
    return 0;
}

int memory(const QString &path) {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm workbook(dialogs, files);
    const long baseline = peakRssKib();
    workbook.importFrom(path);
    printMemory(QFileInfo(path).size(), baseline, peakRssKib());
    return 0;
}

// What checking every value adds to an import: reading the file's bytes with and without the
// checks, interleaved run by run so that a busy spell of the machine falls on both.
int checks(const QString &path, int runs) {
    LocalTextFiles files;
    const QByteArray bytes = files.readAll(path);
    FakeFileDialogs dialogs;
    std::vector<double> imports;
    std::vector<double> checked;
    std::vector<double> unchecked;
    qint64 checkedCells = 0;
    qint64 resultBytes = 0;
    for (int run = 0; run < runs; ++run) {
        {
            CsvVm workbook(dialogs, files);
            imports.push_back(secondsOf([&] { workbook.importFrom(path); }));
        }
        {
            SettingsFile file;
            checked.push_back(secondsOf([&] {
                file = readSettingsFile(bytes, true);
                ValidityRegistry results;
                results.load(int(file.rows.size()), int(file.teas.size()),
                             std::move(file.rowFailures));
                resultBytes = results.memoryBytes();
            }));
            checkedCells = qint64(file.rows.size()) * 7 + qint64(file.teas.size());
        }
        {
            SettingsFile file;
            unchecked.push_back(secondsOf([&] { file = readSettingsFile(bytes, false); }));
        }
    }
    std::printf("checks\t%lld\t%.6f\t%.6f\t%.6f\t%lld\n", static_cast<long long>(checkedCells),
                median(imports), median(checked), median(unchecked),
                static_cast<long long>(resultBytes));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 3 || (mode != QLatin1String("fresh") && mode != QLatin1String("memory") &&
                     mode != QLatin1String("checks"))) {
        std::fprintf(stderr, "usage: %s fresh FILE [RUNS] | memory FILE | checks FILE [RUNS]\n",
                     argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (mode == QLatin1String("memory"))
            return memory(path);
        if (mode == QLatin1String("checks"))
            return checks(path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
        return fresh(path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
