#pragma once

#include "model/data_model.h"
#include "vm/tea_list.h"
#include "vm/view_model.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <optional>

class FileDialogs;
class TextFiles;

// The workbook: the one settings file being edited, its pending edits until the next export,
// and the validity registry of the checked cells.
class CsvVm : public ViewModel {
    Q_OBJECT
public:
    // Row or tea position, then column key (or tea key), then the text typed.
    using PendingEdits = QMap<int, QMap<QString, QString>>;

    CsvVm(FileDialogs &dialogs, TextFiles &files, QObject *parent = nullptr);

    const QStringList &headerRow() const { return _headerRow; }
    const TeaList &teas() const { return _teas; }
    const QStringList &titleRow() const { return _titleRow; }
    const QList<DataModel> &rows() const { return _rows; }
    const QStringList &footerRow() const { return _footerRow; }
    const PendingEdits &modifiedValues() const { return _modifiedValues; }
    const PendingEdits &modifiedTeas() const { return _modifiedTeas; }
    // The path of the file last imported, empty before any import.
    const QString &importedPath() const { return _importedPath; }

    // Asks for a .csv file and loads it. False when the user cancelled. A file that cannot be
    // read or does not fit throws UserFacingError and leaves the workbook as it was. A load
    // starts afresh: pending edits and stored check results are dropped. Notifies on success.
    bool importCsv();
    // Applies the pending edits, asks where to save and writes the file atomically. False when
    // the user cancelled. A failed write throws UserFacingError and leaves the edits pending.
    bool exportToCsv();

    void applyModifiedValues();
    void clearModifiedValues();
    void markModified(int row, const QString &columnKey, const QString &text);
    void markModifiedTea(int tea, const QString &teaKey, const QString &text);
    bool hasPendingEdits() const { return !_modifiedValues.isEmpty() || !_modifiedTeas.isEmpty(); }
    // The pending text of one cell, if an edit is recorded for it.
    std::optional<QString> pendingValue(int row, const QString &columnKey) const;

    // Stores one cell's check result under its validity key and row, then notifies.
    void setValidity(const QString &validityKey, int row, bool valid);
    // The stored result of one cell, none if it was never checked.
    std::optional<bool> validity(const QString &validityKey, int row) const;
    // True when no stored result is false.
    bool isAllValid() const { return _invalidCount == 0; }

    // Whether the time fields of the row, with the given text for the field named, fit within
    // the row's soaking time. Pending edits of the row count; a row outside rows fails.
    bool isRestTime1Valid(int row, const QString &text) const;
    bool isStirringTime1Valid(int row, const QString &text) const;
    bool isRestTime2Valid(int row, const QString &text) const;
    bool isStirringTime2Valid(int row, const QString &text) const;

    // The text an export would write now, pending edits not applied.
    QByteArray settingsFileText() const;

signals:
    // Whether edits are pending has flipped. Not a change of what the screens show: only the
    // window's modified marker follows it.
    void pendingEditsChanged(bool pending);

private:
    void emitIfPendingFlipped(bool pendingBefore);

    enum class TimeField { RestTime1, StirringTime1, RestTime2, StirringTime2 };
    bool isWithinSoakingTime(int row, TimeField edited, const QString &text) const;

    FileDialogs &_dialogs;
    TextFiles &_files;

    QStringList _headerRow;
    TeaList _teas;
    QStringList _titleRow;
    QList<DataModel> _rows;
    QStringList _footerRow;
    PendingEdits _modifiedValues;
    PendingEdits _modifiedTeas;
    QHash<QPair<QString, int>, bool> _validity;
    int _invalidCount = 0;
    QString _importedPath;
};
