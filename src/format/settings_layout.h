#pragma once

#include "model/data_model.h"
#include "model/tea_model.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

// A settings file split into its parts: header row, teas (rows 2 and 3), title row, settings
// rows and footer row.
struct SettingsFile {
    QStringList headerRow;
    QList<TeaModel> teas;
    QStringList titleRow;
    QList<DataModel> rows;
    QStringList footerRow;
};

// Decodes and parses the whole file and checks its whole layout. Throws UserFacingError naming
// the first finding (row and cell counted from 1); nothing is returned half-filled.
SettingsFile readSettingsFile(const QByteArray &bytes);

// Texts that replace fields of settings rows: row position, then column key, then the text.
using SettingsRowEdits = QMap<int, QMap<QString, QString>>;

// The file's text: header, tea indexes, tea names, title row, the settings rows, footer. The
// edits given replace the fields they name; edits of rows that do not exist are left out.
QByteArray writeSettingsFile(const QStringList &headerRow, const QList<TeaModel> &teas,
                             const QStringList &titleRow, const QList<DataModel> &rows,
                             const QStringList &footerRow, const SettingsRowEdits &rowEdits = {});
