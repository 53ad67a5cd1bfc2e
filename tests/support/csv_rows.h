#pragma once

#include "format/csv_dialect.h"
#include "rules/number_text.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

// Whole texts of the dialect as rows of cells, for tests and fuzz targets that want every cell
// at once; the editor itself reads a cell at a time.

// One cell as the reader decides it: its text and, for a number cell, its number.
struct ReadCell {
    QString text;
    std::optional<Number> number;
};

inline QList<QList<ReadCell>> readCsvRows(std::string_view text) {
    QList<QList<ReadCell>> rows;
    CsvReader reader(text);
    std::vector<CsvCell> cells;
    while (reader.nextRow(cells)) {
        QList<ReadCell> row;
        row.reserve(qsizetype(cells.size()));
        for (const CsvCell &cell : cells)
            row.append(ReadCell{cellText(text, cell), cellNumber(text, cell)});
        rows.append(row);
    }
    return rows;
}

inline QByteArray writeCsvRows(const QList<QStringList> &rows) {
    CsvWriter writer;
    for (const QStringList &row : rows)
        writer.writeRow(row);
    return writer.finish();
}

// The cell's text as a settings value: a text cell unchanged, a number cell as the canonical
// text of its number.
inline QString cellValueText(std::string_view text, const CsvCell &cell) {
    if (const auto number = cellNumber(text, cell))
        return canonicalText(*number);
    return cellText(text, cell);
}
