#pragma once

#include "format/export_rewrites.h"
#include "format/spreadsheet_text.h"
#include "i18n/translate_enum.h"
#include "i18n/user_facing_error.h"
#include "model/data_model.h"
#include "model/file_teas.h"
#include "model/settings_rows.h"
#include "model/tea_model.h"
#include "model/text_row.h"
#include "platform/long_work.h"
#include "rules/brewing_rules.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A settings file split into its parts: header row, teas (rows 2 and 3), title row, settings
// rows and footer row.
struct SettingsFile {
    TextRow headerRow;
    FileTeas teas;
    TextRow titleRow;
    SettingsRows rows;
    TextRow footerRow;
    // Which fields of each settings row fail their brewing rules, one mask per row.
    std::vector<FieldMask> rowFailures;
    // What fits the layout but is likely a mistake: a quote still open at the end of the file.
    std::optional<LocalizedText> warning;
    // Its stable id: "unclosed-quote", or "lone-quote" for a quote after the last row.
    QString warningKind;
    // The row and cell, counted from 1, that the warning names.
    int warningRow = 0;
    int warningCell = 0;
    // What writing the file back unedited would write otherwise than it holds.
    ExportRewrites rewrites;
};

// A refusal that reading the file as spreadsheets and data tools write it would avoid
// (inDialectForm): its message names the cause; what else that reading would mend is in its
// shapes.
class SpreadsheetShapeRefused : public UserFacingError {
public:
    enum class Cause { LfRowEnds, Padding, QuotedIndex, LastRowLeftOut, Other };

    SpreadsheetShapeRefused(LocalizedText message, int row, int cell, QString kind, Cause cause)
        : UserFacingError(std::move(message), row, cell, std::move(kind)), _cause(cause) {}

    Cause cause() const { return _cause; }
    const SpreadsheetShapes &shapes() const { return _shapes; }
    void setShapes(const SpreadsheetShapes &shapes) { _shapes = shapes; }
    // The file refused, where the one who read it tells it, for the reading asked for next.
    const QString &path() const { return _path; }
    void setPath(const QString &path) { _path = path; }

private:
    Cause _cause;
    SpreadsheetShapes _shapes;
    QString _path;
};

// Decodes and parses the whole file, checks its whole layout and every settings value. Throws
// UserFacingError naming the first finding (row and cell counted from 1); nothing is returned
// half-filled. A quote that opened and never closed is the finding where the layout breaks
// after it, and a warning where the layout holds.
// Without checkValues the rows' masks are left empty: what the checks cost is measured so.
// A progress given is told how far the reading has come and stops it with WorkCancelled.
// Values may stay bytes of the file: the file keeps a share of bytes that own their memory, and
// of bytes that do not where a keeper is given, which it then holds. Bytes moved in that the
// file does not keep are let go before the reading ends, which lowers its peak of memory.
SettingsFile readSettingsFile(QByteArray bytes, bool checkValues = true,
                              WorkProgress *progress = nullptr,
                              const std::shared_ptr<const void> &keeper = {});

// The same reading with the text read in two parts at once, the second guessed to start after
// the first CR LF at or after splitFrom; where the first part shows the guess wrong, it reads on
// alone. readSettingsFile reads large files so, split near the middle; the result and every
// finding are those of a reading in one part.
SettingsFile readSettingsFileInParts(const QByteArray &bytes, qsizetype splitFrom,
                                     bool checkValues = true);

// Texts that replace fields of settings rows: row identity, then column key, then the text.
using SettingsRowEdits = QMap<SettingsRows::RowId, QMap<QString, QString>>;

// The file's text: header, tea indexes, tea names, title row, the settings rows, footer. The
// edits given replace the fields they name; edits of rows that do not exist are left out.
QByteArray writeSettingsFile(const TextRow &headerRow, const FileTeas &teas,
                             const TextRow &titleRow, const SettingsRows &rows,
                             const TextRow &footerRow, const SettingsRowEdits &rowEdits = {});
// The same text handed to the sink piece by piece, so that a large file's text is never held
// whole; a large file's pieces are made on a second thread while the sink takes the one before.
void writeSettingsFile(const std::function<void(QByteArrayView)> &sink, const TextRow &headerRow,
                       const FileTeas &teas, const TextRow &titleRow, const SettingsRows &rows,
                       const TextRow &footerRow, const SettingsRowEdits &rowEdits = {});
