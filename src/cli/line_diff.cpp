/*
 * Prints a unified diff of two texts. Both are split into views of their lines, the lines are
 * hashed, and the common runs of the two hash sequences are turned inside out into the changes
 * between them. printLineDiff then gathers neighbouring changes into hunks and prints each with
 * its context. The views point into the caller's byte arrays, which have to stay unchanged until
 * printing ends.
 */
#include "cli/line_diff.h"

#include "cli/command_options.h"
#include "cli/escaped_text.h"
#include "merge/sequence_diff.h"
#include "platform/file_fingerprint.h"

#include <QByteArrayView>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype contextLines = 3;

// The LF is left out of each view and a CR is kept. An LF at the very end opens no further line:
// "a\n\nb\n" gives "a", "" and "b", and an empty text gives no lines.
std::vector<QByteArrayView> linesOf(const QByteArray &text) {
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        lines.emplace_back(text.constData() + start, end - start);
        start = end + 1;
    }
    return lines;
}

// Lines that differ between the common runs: old lines oldFrom..oldTo became newFrom..newTo.
struct Change {
    // Ranges count from 0 and leave out their end: oldFrom == oldTo is a pure insertion, newFrom
    // == newTo a pure deletion.
    qsizetype oldFrom;
    qsizetype oldTo;
    qsizetype newFrom;
    qsizetype newTo;
};

// Walks the common runs in ascending order and records what lies between them: for old a b c and
// new a x c the runs cover a and c, which leaves the one change {1, 2, 1, 2}.
std::vector<Change> changesOf(const std::vector<QByteArrayView> &oldLines,
                              const std::vector<QByteArrayView> &newLines) {
    const auto hashes = [](const std::vector<QByteArrayView> &lines) {
        std::vector<quint64> hashed;
        hashed.reserve(lines.size());
        for (const QByteArrayView line : lines)
            hashed.push_back(contentHash(line));
        return hashed;
    };
    const std::vector<quint64> oldHashes = hashes(oldLines);
    const std::vector<quint64> newHashes = hashes(newLines);
    const std::vector<CommonRun> runs =
        diffSequences(oldHashes.data(), qsizetype(oldHashes.size()), newHashes.data(),
                      qsizetype(newHashes.size()), [&](qsizetype i, qsizetype j) {
                          // Compares the bytes themselves, so that different lines with equal
                          // hashes can be told apart.
                          return oldLines[size_t(i)] == newLines[size_t(j)];
                      });
    std::vector<Change> changes;
    qsizetype oldAt = 0;
    qsizetype newAt = 0;
    const auto changeUpTo = [&](qsizetype oldEnd, qsizetype newEnd) {
        if (oldAt < oldEnd || newAt < newEnd)
            changes.push_back(Change{oldAt, oldEnd, newAt, newEnd});
    };
    for (const CommonRun &run : runs) {
        changeUpTo(run.first, run.second);
        oldAt = run.first + run.length;
        newAt = run.second + run.length;
    }
    // What follows the last run is a change as well; without any common run it is the whole of
    // both texts.
    changeUpTo(qsizetype(oldLines.size()), qsizetype(newLines.size()));
    return changes;
}

QString shownLine(char mark, QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return QLatin1Char(mark) + escapedText(QString::fromUtf8(line.data(), line.size()));
}

// "-3,4": where a hunk starts, counted from 1, and how many lines it holds; a hunk of no lines
// names the line before it, as diff does.
QString range(qsizetype from, qsizetype count) {
    // From 4 with 3 lines gives "5,3"; from 4 with none gives "4,0".
    return QStringLiteral("%1,%2").arg(count == 0 ? from : from + 1).arg(count);
}

} // namespace

void printLineDiff(FILE *out, const QByteArray &oldText, const QByteArray &newText,
                   const QString &oldName, const QString &newName) {
    const std::vector<QByteArrayView> oldLines = linesOf(oldText);
    const std::vector<QByteArrayView> newLines = linesOf(newText);
    const std::vector<Change> changes = changesOf(oldLines, newLines);
    if (changes.empty())
        return;
    printLine(out, QStringLiteral("--- ") + escapedText(oldName));
    printLine(out, QStringLiteral("+++ ") + escapedText(newName));
    const auto oldSize = qsizetype(oldLines.size());
    for (size_t first = 0; first < changes.size();) {
        // Changes whose context would touch go into one hunk.
        size_t last = first;
        // Unchanged lines number the same on both sides, so the old side alone measures the gap.
        // After a change ending at 10, one starting at 16 joins the hunk, as 3 + 3 lines of
        // context fill the gap; one starting at 17 opens a new hunk.
        while (last + 1 < changes.size() &&
               changes[last + 1].oldFrom - changes[last].oldTo <= 2 * contextLines)
            ++last;
        // The context is cut at the ends of the old text and holds for the new one too, since
        // those lines are common to both. In an old text of 20 lines, old 5..6 becoming new 5..8
        // gives old 2..9 and new 2..11, printed as "@@ -3,7 +3,9 @@".
        const qsizetype before = std::min(contextLines, changes[first].oldFrom);
        const qsizetype after = std::min(contextLines, oldSize - changes[last].oldTo);
        const qsizetype oldStart = changes[first].oldFrom - before;
        const qsizetype newStart = changes[first].newFrom - before;
        const qsizetype oldEnd = changes[last].oldTo + after;
        const qsizetype newEnd = changes[last].newTo + after;
        printLine(out,
                  QStringLiteral("@@ -%1 +%2 @@")
                      .arg(range(oldStart, oldEnd - oldStart), range(newStart, newEnd - newStart)));
        qsizetype oldAt = oldStart;
        for (size_t at = first; at <= last; ++at) {
            const Change &change = changes[at];
            // Context is printed from the old text up to the change; oldAt then skips the removed
            // lines, so none is printed twice.
            for (; oldAt < change.oldFrom; ++oldAt)
                printLine(out, shownLine(' ', oldLines[size_t(oldAt)]));
            for (qsizetype line = change.oldFrom; line < change.oldTo; ++line)
                printLine(out, shownLine('-', oldLines[size_t(line)]));
            for (qsizetype line = change.newFrom; line < change.newTo; ++line)
                printLine(out, shownLine('+', newLines[size_t(line)]));
            oldAt = change.oldTo;
        }
        for (; oldAt < oldEnd; ++oldAt)
            printLine(out, shownLine(' ', oldLines[size_t(oldAt)]));
        first = last + 1;
    }
}
