// Times the diff of two settings files of 10^6 rows against what `check` does with one of them.
//
//   bench_diff [ROUNDS]
//
// The old file is made as bench/gen_settings.py makes its files; the new one is the old with
// 1,000 scattered changes: cell edits (some values failing their rules), and ten rows each
// inserted, deleted and moved far away. In each round, in turn: reading the old file alone
// (readSettingsFile, what check does); reading both at once and diffing them to a sink that
// counts; the same with the text output written to /dev/null; the same exact. Output: medians,
// ratios to the reading with their spread over the rounds, the peak resident memory a diff adds
// to the two files' bytes, and the load average. Run it on two cores (taskset -c 0,1).

#include "cli/diff_output.h"
#include "format/settings_layout.h"
#include "measuring.h"
#include "merge/settings_diff.h"
#include "platform/large_pages.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int rowCount = 1000000;
constexpr int changes = 1000;
constexpr int inserted = 10;
constexpr int deleted = 10;
constexpr int moved = 10;

const char *const species[] = {
    "烏龍", "綠茶", "紅茶", "白茶", "普洱", "\"Assam, second flush\"", "\"高山 \"\"冬片\"\"\"",
    "包種"};

std::string settingsRow(std::mt19937_64 &random) {
    const auto in = [&random](int low, int high) { return low + int(random() % (high - low + 1)); };
    std::string row =
        random() % 10 == 0 ? std::to_string(in(80, 98)) + ".5" : std::to_string(in(80, 99));
    const int soaking = in(60, 3000);
    row += ',' + std::to_string(soaking) + ',' + std::to_string(in(100, 5000));
    for (int t = 0; t < 4; ++t)
        row += ',' + std::to_string(in(0, soaking / 4));
    row += ',';
    row += species[random() % 8];
    return row;
}

QByteArray fileOf(const std::vector<std::string> &rows) {
    QByteArray text("\"Teabrew settings\",\"2024\",\"brewing, steeping\",,,,,,\r\n"
                    "1,2,3,4,5\r\n"
                    "鐵觀音,東方美人,阿里山烏龍,\"Earl Grey, classic\",凍頂烏龍\r\n"
                    ",注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種\r\n");
    text.reserve(qsizetype(rows.size()) * 36 + 256);
    for (const std::string &row : rows) {
        text.append(row.data(), qsizetype(row.size()));
        text.append("\r\n");
    }
    text.append("\"Generated for the \"\"diff\"\" benchmark\"");
    return text;
}

// The new rows: the old with cell edits on scattered rows, and rows inserted, deleted and moved
// far from where they stood.
std::vector<std::string> changed(std::vector<std::string> rows, std::mt19937_64 &random) {
    const int edits = changes - inserted - deleted - moved;
    const int stride = rowCount / changes;
    std::vector<int> places;
    places.reserve(changes);
    for (int k = 0; k < changes; ++k)
        places.push_back(k * stride + int(random() % size_t(stride / 2)));
    std::shuffle(places.begin(), places.end(), random);
    for (int k = 0; k < edits; ++k) {
        std::string &row = rows[size_t(places[size_t(k)])];
        // The water temperature, past its range one time in four.
        const size_t comma = row.find(',');
        row.replace(0, comma, std::to_string(80 + int(random() % 27)));
    }
    std::vector<int> structural(places.begin() + edits, places.end());
    // From the last place back, so that earlier places keep their rows.
    std::sort(structural.begin(), structural.end(), std::greater<>());
    std::vector<std::string> movedRows;
    for (size_t k = 0; k < structural.size(); ++k) {
        const auto at = rows.begin() + structural[k];
        switch (k % 3) {
        case 0:
            rows.insert(at, settingsRow(random));
            break;
        case 1:
            rows.erase(at);
            break;
        default:
            movedRows.push_back(*at);
            rows.erase(at);
            break;
        }
    }
    // Each moved row goes half the file away from where it stood.
    for (size_t k = 0; k < movedRows.size(); ++k)
        rows.insert(rows.begin() + qsizetype((k * 97 + rowCount / 2) % (rows.size() - 1)),
                    movedRows[k]);
    return rows;
}

qint64 statusKb(const char *key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + std::char_traits<char>::length(key));
    }
    return 0;
}

// The peak resident memory from here on: the kernel's high-water mark set back to now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string loadAverage() {
    std::ifstream load("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    load >> one >> five >> fifteen;
    return one + ", " + five + ", " + fifteen;
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(const std::vector<double> &values) {
    return {median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

std::vector<double> ratios(const std::vector<double> &a, const std::vector<double> &b) {
    std::vector<double> r;
    for (size_t k = 0; k < a.size(); ++k)
        r.push_back(a[k] / b[k]);
    return r;
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::mt19937_64 random(20240601);
    QByteArray oldBytes;
    QByteArray newBytes;
    {
        std::vector<std::string> rows;
        rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r)
            rows.push_back(settingsRow(random));
        newBytes = fileOf(changed(rows, random));
        oldBytes = fileOf(rows);
    }
    const std::string loadAtStart = loadAverage();
    const double bothMb = double(oldBytes.size() + newBytes.size()) / 1e6;

    qint64 entries = 0;
    const auto diff = [&](bool exact, const SettingsDiffSink &sink) {
        // As `teabrew diff` does it: the old rows put in the new file's table first.
        auto [oldFile, newFile] = readSettingsFilesAtOnce(oldBytes, newBytes);
        shareValuesWith(oldFile, newFile);
        diffSettingsFiles({oldFile, oldBytes}, {newFile, newBytes}, SettingsDiffOptions{exact},
                          sink);
    };
    const SettingsDiffSink counting = [&entries](const SettingsDiffEntry &) { ++entries; };
    FILE *devNull = std::fopen("/dev/null", "w");
    const auto toText = [&](bool exact) {
        DiffTextOutput output(devNull, TranslateEnum::en, QStringLiteral("old.csv"),
                              QStringLiteral("new.csv"));
        diff(exact, [&output](const SettingsDiffEntry &entry) { output.write(entry); });
        output.finish();
    };

    // Memory first, while every buffer is new to the process, as in the command's one run.
    const qint64 baseline = statusKb("VmRSS:");
    resetPeak();
    diff(false, counting);
    const qint64 peak = statusKb("VmHWM:");
    returnFreedMemory();
    resetPeak();
    const qint64 exactBaseline = statusKb("VmRSS:");
    diff(true, counting);
    const qint64 exactPeak = statusKb("VmHWM:");

    std::vector<double> check;
    std::vector<double> toSink;
    std::vector<double> text;
    std::vector<double> exactText;
    for (int round = 0; round < rounds; ++round) {
        check.push_back(millisecondsOf([&] { (void)readSettingsFile(oldBytes); }));
        entries = 0;
        toSink.push_back(millisecondsOf([&] { diff(false, counting); }));
        text.push_back(millisecondsOf([&] { toText(false); }));
        exactText.push_back(millisecondsOf([&] { toText(true); }));
    }
    std::vector<double> readingBoth;
    readingBoth.reserve(size_t(rounds));
    for (int round = 0; round < rounds; ++round)
        readingBoth.push_back(
            millisecondsOf([&] { (void)readSettingsFilesAtOnce(oldBytes, newBytes); }));
    std::fclose(devNull);

    const auto line = [&](const char *what, const std::vector<double> &times) {
        const Spread t = spreadOf(times);
        const Spread r = spreadOf(ratios(times, check));
        std::printf("%-40s %7.1f ms   %.2fx of the reading (rounds %.2fx to %.2fx)\n", what,
                    t.median, r.median, r.low, r.high);
    };
    std::printf("rows 10^6 a file, %d changes (%lld entries); files %.1f and %.1f MB; %d rounds\n",
                changes, static_cast<long long>(entries), double(oldBytes.size()) / 1e6,
                double(newBytes.size()) / 1e6, rounds);
    std::printf("load average (1, 5, 15 min): %s at the start, %s at the end\n",
                loadAtStart.c_str(), loadAverage().c_str());
    std::printf("%-40s %7.1f ms (median; %.1f to %.1f)\n", "reading one file (check)",
                median(check), spreadOf(check).low, spreadOf(check).high);
    line("reading both at once", readingBoth);
    line("reading both + diff, to a null sink", toSink);
    line("reading both + diff, text to /dev/null", text);
    line("the same, exact", exactText);
    std::printf("peak memory added to the two files' %.1f MB: %.1f MB, %.2fx them (%.2fx with "
                "them); exact %.1f MB, %.2fx (%.2fx)\n",
                bothMb, double(peak - baseline) / 1e3, double(peak - baseline) / 1e3 / bothMb,
                1 + double(peak - baseline) / 1e3 / bothMb, double(exactPeak - exactBaseline) / 1e3,
                double(exactPeak - exactBaseline) / 1e3 / bothMb,
                1 + double(exactPeak - exactBaseline) / 1e3 / bothMb);
    return 0;
}
