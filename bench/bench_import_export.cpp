// Times the editor's import and export of one settings file along the whole path the editor
// takes (file read, decoding, parsing, layout check, filling the workbook; then writing the file
// back atomically), or measures the peak memory of one import.
//
//   bench_import_export speed FILE [RUNS]   lines: op, bytes, median seconds, best seconds
//   bench_import_export memory FILE         line:  memory, file bytes, baseline KiB, peak KiB
//   bench_import_export checks FILE [RUNS]  line:  checks, checked cells, median import seconds,
//                                                  median seconds of reading with and without
//                                                  the value checks, bytes of the results

#include "format/settings_layout.h"
#include "i18n/user_facing_error.h"
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "vm/csv_vm.h"
#include "vm/validity_registry.h"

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

struct Timing {
    double median = 0;
    double best = 0;
};

Timing summarize(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.front()};
}

template <typename Step> double secondsOf(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

void printTiming(const char *op, qint64 bytes, const Timing &timing) {
    std::printf("%s\t%lld\t%.6f\t%.6f\n", op, static_cast<long long>(bytes), timing.median,
                timing.best);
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

int speed(const QString &path, int runs) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString exportPath = dir.filePath(QStringLiteral("export.csv"));
    FakeFileDialogs dialogs;
    LocalTextFiles files;

    std::vector<double> importSeconds;
    std::unique_ptr<CsvVm> workbook;
    for (int run = 0; run < runs; ++run) {
        // Freeing the previous workbook is not part of an import.
        workbook.reset();
        auto fresh = std::make_unique<CsvVm>(dialogs, files);
        importSeconds.push_back(secondsOf([&] { fresh->importFrom(path); }));
        workbook = std::move(fresh);
    }
    printTiming("import", QFileInfo(path).size(), summarize(importSeconds));

    std::vector<double> exportSeconds;
    for (int run = 0; run < runs; ++run)
        exportSeconds.push_back(secondsOf([&] { workbook->exportTo(exportPath); }));
    printTiming("export", QFileInfo(exportPath).size(), summarize(exportSeconds));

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
    const long peak = peakRssKib();
    std::printf("memory\t%lld\t%ld\t%ld\n", static_cast<long long>(QFileInfo(path).size()),
                baseline, peak);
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
                summarize(imports).median, summarize(checked).median, summarize(unchecked).median,
                static_cast<long long>(resultBytes));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 3 || (mode != QLatin1String("speed") && mode != QLatin1String("memory") &&
                     mode != QLatin1String("checks"))) {
        std::fprintf(stderr, "usage: %s speed FILE [RUNS] | memory FILE | checks FILE [RUNS]\n",
                     argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (mode == QLatin1String("memory"))
            return memory(path);
        if (mode == QLatin1String("checks"))
            return checks(path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
        return speed(path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
