/*
 * Merges two edited versions of a settings file with the base they came from, writes the result
 * and lists the conflicts. runMerge reads the three versions, lets ThreeWayMerge::run build the
 * merged text, writes it, and only then reports, so the result is there even when there are
 * conflicts. Header, title and footer are merged as texts cell by cell, while teas and settings
 * rows are first aligned row by row as value ids from one shared ValueSpace. run has to come
 * before report and conflicts, which read the lists it fills.
 */
#include "cli/commands.h"
#include "cli/escaped_text.h"
#include "cli/file_findings.h"
#include "format/cell_location.h"
#include "i18n/user_facing_error.h"
#include "merge/row_merge.h"
#include "merge/value_space.h"
#include "platform/text_file.h"
#include "rules/number_text.h"

#include <algorithm>
#include <optional>

namespace {

// git's arguments to a merge driver: %O %A %B %P, the result going into %A.
constexpr int gitArgumentCount = 4;
// These rows count from 1, as conflicts name them. In the file a tea is a column, its index in one
// row and its name in the next.
constexpr int teaIndexRow = 2;
constexpr int teaNameRow = 3;
constexpr int titleRow = 4;
// For merging, a tea is turned into a row of two cells: index, then name.
constexpr int teaWidth = 2;

// One version of the file, as value ids of the space all three share.
struct Version {
    QString path;
    // Kept after parsing, because report finds the line and column of a conflict in these bytes.
    QByteArray bytes;
    SettingsFile file;
    // Both tables start empty and are filled by run, not by reading the file.
    MergeRows rows{SettingsRows::fieldCount, {}};
    MergeRows teas{teaWidth, {}};
};

// A conflict where a file holds it: the row and cell, counted from 1, and what to say.
struct Conflict {
    int row;
    int cell;
    QString message;
    // Messages are not compared, so two conflicts on the same cell may be printed in either order.
    bool operator<(const Conflict &other) const {
        return row != other.row ? row < other.row : cell < other.cell;
    }
};

// Holds references to the three versions, which must outlive it. run appends to their tables, so
// it is to be called once for each object.
class ThreeWayMerge {
public:
    ThreeWayMerge(Version &base, Version &ours, Version &theirs, TranslateEnum language)
        : _base(base), _ours(ours), _theirs(theirs), _language(language),
          _space(theirs.file.rows.values()) {}

    // The merged file's text; the conflicts, in the order of the files, are kept for report.
    QByteArray run() {
        // The row merge sees ids rather than texts, so all three versions must be brought into the
        // one space before anything is merged.
        for (Version *version : {&_base, &_ours, &_theirs}) {
            const std::vector<quint32> ids = _space.idsOf(version->file.rows.values());
            appendSettingsRows(version->rows, version->file.rows, &ids);
            for (const TeaModel &tea : version->file.teas) {
                // The index goes in as decimal text, 7 as "7", and mergedTeas reads it back as an
                // integer.
                version->teas.cells.push_back(_space.idOf(QString::number(tea.index)));
                version->teas.cells.push_back(_space.idOf(tea.name));
            }
        }
        const TextRow header =
            textRow(_base.file.headerRow, _ours.file.headerRow, _theirs.file.headerRow, 1);
        const FileTeas teas = mergedTeas();
        const TextRow title =
            textRow(_base.file.titleRow, _ours.file.titleRow, _theirs.file.titleRow, titleRow);
        const SettingsRows rows = mergedRows();
        // Conflicts in the footer are placed in ours' file, so the row comes from ours' count and
        // not the merged one: with 10 settings rows, the footer is row firstSettingsRow + 10.
        const TextRow footer =
            textRow(_base.file.footerRow, _ours.file.footerRow, _theirs.file.footerRow,
                    int(_ours.file.rows.size()) + firstSettingsRow);
        return writeSettingsFile(header, teas, title, rows, footer);
    }

    bool conflicts() const { return !_inOurs.empty() || !_inTheirs.empty(); }

    // Each conflict as FILE:LINE:COL: message, in file order; `oursName` names the file ours
    // came from (git's path rather than its temporary file).
    void report(FILE *to, const QString &oursName) {
        const auto print = [&](std::vector<Conflict> &conflicts, const Version &version,
                               const QString &name) {
            std::sort(conflicts.begin(), conflicts.end());
            // Places are looked up in the bytes of the version that holds the conflict, so each
            // list goes with its own version.
            CellLocator locator(version.bytes);
            for (const Conflict &conflict : conflicts) {
                const CellLocation at = locator.locate(conflict.row, conflict.cell);
                printLine(to, QStringLiteral("%1:%2:%3: %4")
                                  .arg(escapedText(name))
                                  .arg(at.line)
                                  .arg(at.column)
                                  .arg(conflict.message));
            }
        };
        print(_inOurs, _ours, oursName);
        print(_inTheirs, _theirs, _theirs.path);
    }

private:
    // The three values are escaped, so that a cell with a line break in it still gives a one-line
    // message.
    QString cellConflict(const QString &ours, const QString &theirs, const QString &base) const {
        return TranslateExtension::mergeCellConflict(escapedText(ours), escapedText(theirs),
                                                     escapedText(base))
            .in(_language);
    }

    // A row of texts cell by cell: a cell one side changed takes that side, ours where both
    // changed it otherwise. A cell past a row's end is empty.
    TextRow textRow(const TextRow &base, const TextRow &ours, const TextRow &theirs, int row) {
        // With ours unchanged, or both sides alike, theirs is the answer as a whole, with its own
        // number of cells. The cell loop below is reached only when both sides changed the row in
        // different ways.
        if (ours == base || ours == theirs)
            return theirs;
        if (theirs == base)
            return ours;
        const qsizetype cells = std::max({base.size(), ours.size(), theirs.size()});
        const auto at = [](const TextRow &texts, qsizetype cell) {
            return cell < texts.size() ? texts.at(cell) : QString();
        };
        QStringList merged;
        for (qsizetype cell = 0; cell < cells; ++cell) {
            const QString was = at(base, cell);
            const QString mine = at(ours, cell);
            const QString other = at(theirs, cell);
            // For base a b, ours a c and theirs d b, the first cell takes d here and the second
            // keeps ours' c further down, with no conflict.
            if (mine == was) {
                merged << other;
                continue;
            }
            // Ours has changed the cell by now, so it is a conflict only if theirs changed it too,
            // and to something else: b turned into c by ours and e by theirs keeps c and is
            // reported.
            if (other != was && other != mine)
                _inOurs.push_back({row, int(cell) + 1, cellConflict(mine, other, was)});
            merged << mine;
        }
        // Cells past every side's end stay out, as the rows had them.
        qsizetype keep = std::max(ours.size(), theirs.size());
        // A cell that just one side dropped stays as an empty one: base a b c, ours a b and theirs
        // d b c give d, b and an empty third cell.
        while (merged.size() > keep)
            merged.removeLast();
        return merged;
    }

    // Where a merged row's conflicts are: cell conflicts and a row ours changed that theirs
    // deleted in ours' row, a row theirs changed that ours deleted in theirs'.
    void rowConflicts(const MergeResult &merged, const MergeRows &base, const MergeRows &ours,
                      const MergeVector<qint64> &oursOrigin, int firstRow, bool teas) {
        for (const MergeConflict &conflict : merged.conflicts) {
            // For this kind conflict.row counts theirs' rows, as ours no longer has the row; for
            // the other kinds it counts merged rows. It must therefore be handled before the
            // lookup in mineRow.
            if (conflict.kind == MergeConflict::Kind::DeletedRowEditedByTheirs) {
                const int row = int(conflict.row);
                _inTheirs.push_back(teas ? Conflict{teaIndexRow, row + 1, rowConflict(conflict)}
                                         : Conflict{firstRow + row, 1, rowConflict(conflict)});
                continue;
            }
            // Turns the merged row into ours' row. A negative number means that there is no row in
            // ours to point at.
            const qint64 mine = merged.mineRow[size_t(conflict.row)];
            if (mine < 0)
                continue;
            // A negative cell is shown at the first cell of the row.
            const int cell = std::max(conflict.cell, 0);
            // Teas swap row and column on the way back to the file: tea 2, cell 1 is row 3, column
            // 3, while settings row 2, cell 1 is row firstSettingsRow + 2, column 2.
            const int row = teas ? (cell == 0 ? teaIndexRow : teaNameRow) : firstRow + int(mine);
            const int column = teas ? int(mine) + 1 : cell + 1;
            if (conflict.kind == MergeConflict::Kind::EditedRowDeletedByTheirs) {
                _inOurs.push_back({row, column, rowConflict(conflict)});
                continue;
            }
            const quint32 oursId = ours.row(mine)[conflict.cell];
            // Leads from ours' row to the base row it was aligned with; a row without one has no
            // earlier value, and the message shows an empty text.
            const qint64 origin = oursOrigin[size_t(mine)];
            const QString was =
                origin >= 0 ? _space.text(base.row(origin)[conflict.cell]) : QString();
            _inOurs.push_back(
                {row, column,
                 cellConflict(_space.text(oursId), _space.text(conflict.theirs), was)});
        }
    }

    // Has wording for the two kinds about whole rows; conflicts over a single cell go through
    // cellConflict instead.
    QString rowConflict(const MergeConflict &conflict) const {
        return (conflict.kind == MergeConflict::Kind::EditedRowDeletedByTheirs
                    ? TranslateExtension::mergeEditedRowDeleted()
                    : TranslateExtension::mergeDeletedRowEdited())
            .in(_language);
    }

    SettingsRows mergedRows() {
        // The same alignment of ours with the base goes to mergeRows and to rowConflicts, so that
        // a message quotes the base row that the merge compared with.
        const MergeVector<qint64> oursOrigin = alignRows(_base.rows, _ours.rows);
        MergeResult merged = mergeRows(_base.rows, _ours.rows, oursOrigin, _theirs.rows);
        rowConflicts(merged, _base.rows, _ours.rows, oursOrigin, firstSettingsRow, false);
        std::vector<RowIdBlock> blocks;
        blocks.emplace_back(std::move(merged.cells));
        // The merged cells are ids of the shared space, so they must be paired with its values and
        // not with those of one version.
        return {_space.values(), std::move(blocks)};
    }

    FileTeas mergedTeas() {
        const MergeVector<qint64> oursOrigin = alignRows(_base.teas, _ours.teas);
        const MergeResult merged = mergeRows(_base.teas, _ours.teas, oursOrigin, _theirs.teas);
        rowConflicts(merged, _base.teas, _ours.teas, oursOrigin, teaIndexRow, true);
        QList<TeaModel> teas;
        // theirsRow has an entry for each merged tea, which gives their number. The cells lie in
        // one flat list, two to a tea: tea 3 starts at cell 6.
        for (size_t tea = 0; tea < merged.theirsRow.size(); ++tea) {
            const quint32 *cells = merged.cells.data() + tea * teaWidth;
            // Every index came from a file that read it as an integer.
            teas.append(
                TeaModel{readInteger(_space.text(cells[0])).value_or(0), _space.text(cells[1])});
        }
        return teas;
    }

    Version &_base;
    Version &_ours;
    Version &_theirs;
    TranslateEnum _language;
    ValueSpace _space;
    // Conflicts are kept by the file they are placed in. Those in theirs are the rows that ours
    // deleted and theirs edited.
    std::vector<Conflict> _inOurs;
    std::vector<Conflict> _inTheirs;
};

// Reads one version; an empty file (git's base where both sides added the file) has no rows.
bool readVersion(Version &version, CommandStreams streams, TranslateEnum language) {
    try {
        version.bytes = LocalTextFiles().readAll(version.path);
        // Values are not judged against their rules here, so a value that breaks one does not stop
        // the merge; a layout that cannot be read does.
        if (!version.bytes.isEmpty())
            version.file = readSettingsFile(version.bytes, false);
        return true;
    } catch (const UserFacingError &error) {
        printLine(streams.err, QStringLiteral("%1: %2").arg(escapedText(version.path),
                                                            error.message().in(language)));
        return false;
    }
}

} // namespace

// Returns trouble when a version cannot be read or the result cannot be written, fails when the
// merge left conflicts, and pass otherwise. git takes a non-zero status from its driver as a
// conflict.
int runMerge(const QStringList &arguments, CommandStreams streams) {
    CommandOptions options(arguments, QStringLiteral("merge"), TranslateExtension::mergeSynopsis(),
                           TranslateExtension::mergeDescription());
    const TranslateEnum language = options.language();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    TranslateExtension::outputOption().in(language),
                                    QStringLiteral("OUT"));
    const QCommandLineOption git(QStringLiteral("git"),
                                 TranslateExtension::mergeGitOption().in(language));
    options.add(output);
    options.add(git);
    int status = ExitStatus::pass;
    if (!options.parse(streams, status))
        return status;
    const QCommandLineParser &parser = options.parser();
    const QStringList files = parser.positionalArguments();
    const bool forGit = parser.isSet(git);
    // Three files are expected, or four with --git. An output may be named once, and not together
    // with --git, where ours' file is already the target.
    if (files.size() != (forGit ? gitArgumentCount : 3) || parser.values(output).size() > 1 ||
        (forGit && parser.isSet(output)))
        return options.usageError(streams,
                                  TranslateExtension::wrongArgumentCount(QStringLiteral("merge")));

    // The order is base, ours, theirs, the same as git's %O %A %B.
    Version base{files.at(0), {}, {}};
    Version ours{files.at(1), {}, {}};
    Version theirs{files.at(2), {}, {}};
    for (Version *version : {&base, &ours, &theirs}) {
        if (!readVersion(*version, streams, language))
            return ExitStatus::trouble;
    }
    ThreeWayMerge merge(base, ours, theirs, language);
    const QByteArray merged = merge.run();
    // As git's driver the result replaces ours' file, which git reads back.
    const std::optional<QString> target = forGit ? std::optional<QString>(ours.path)
                                          : parser.isSet(output)
                                              ? std::optional<QString>(parser.value(output))
                                              : std::nullopt;
    if (target) {
        LocalTextFiles written([&](const QString &at, const LocalizedText &warning) {
            printLine(streams.err,
                      QStringLiteral("%1: %2: %3")
                          .arg(escapedText(at), TranslateExtension::warningLabel().in(language),
                               warning.in(language)));
        });
        try {
            written.writeAtomically(*target, merged);
        } catch (const UserFacingError &error) {
            printLine(streams.err, error.message().in(language));
            // Leaves before the report: without a written result its conflicts are not listed.
            return ExitStatus::trouble;
        }
    } else {
        // Standard output carries nothing but the merged file, as warnings and conflicts go to the
        // error stream.
        writeBytes(streams.out, merged);
    }
    // With --git, ours' file has been replaced by now, but the places still refer to the bytes
    // read before the merge. The name shown is git's %P, the fourth argument.
    merge.report(streams.err, forGit ? files.at(3) : ours.path);
    return merge.conflicts() ? ExitStatus::fails : ExitStatus::pass;
}
