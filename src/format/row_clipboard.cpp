/*
 * Turns rows of cells into tab-separated text or CSV, and CSV back into rows, leaving quoting and
 * parsing to the CSV writer and reader.
 */
#include "format/row_clipboard.h"

#include "format/csv_dialect.h"

#include <string_view>
#include <vector>

QString rowsAsTabText(const QList<QStringList> &rows) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList &row : rows)
        lines.append(row.join(u'\t'));
    // Joining puts breaks only between rows, so the last is added here; an empty list gives a lone
    // line feed.
    return lines.join(u'\n') + u'\n';
}

QByteArray rowsAsCsv(const QList<QStringList> &rows) {
    CsvWriter writer;
    for (const QStringList &row : rows)
        writer.writeRow(row);
    return writer.finish();
}

QList<QStringList> rowsFromCsv(const QByteArray &csv) {
    // A view without a copy: cells are offsets into it, so each text is extracted while csv is
    // alive.
    const std::string_view text(csv.constData(), size_t(csv.size()));
    CsvReader reader(text);
    std::vector<CsvCell> cells;
    QList<QStringList> rows;
    while (reader.nextRow(cells)) {
        QStringList row;
        row.reserve(qsizetype(cells.size()));
        for (const CsvCell &cell : cells)
            row.append(cellText(text, cell));
        rows.append(row);
    }
    return rows;
}
