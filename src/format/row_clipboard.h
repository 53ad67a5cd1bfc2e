#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Rows of cells on the clipboard: as tab-separated text for other programs, and as text/csv in
// the settings file's dialect, which keeps commas, quotes and line breaks inside a cell.
QString rowsAsTabText(const QList<QStringList> &rows);
QByteArray rowsAsCsv(const QList<QStringList> &rows);
// The rows of a text/csv clipboard, each cell's text as written.
QList<QStringList> rowsFromCsv(const QByteArray &csv);
