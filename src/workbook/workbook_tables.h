#pragma once

#include "model/settings_field.h"
#include "rules/brewing_rules.h"

#include <QMap>
#include <QString>

#include <vector>

struct WorkbookEdits;
struct WorkbookVersion;

// Rows taken out of the order, and what they take with them until they come back: their check
// results. Their texts and pending edits stay in the workbook under their identities.
struct HeldRows {
    std::vector<quint32> ids;
    std::vector<FieldMask> masks;
};

// Teas taken out of the order, with their index results and pending edits: an export applies only
// the teas in the order, and edits of teas out of it are not pending.
struct HeldTeas {
    std::vector<quint32> ids;
    std::vector<quint8> results;
    QMap<quint32, QMap<QString, QString>> edits;
};

// The workbook's state as the steps of its history change it: the settings rows and the teas,
// their pending edits and check results. Each primitive notifies once; `reveal` asks the views
// to bring the user to where it happened.
class WorkbookTables {
public:
    // The text of a cell of the row or tea with that identity, recorded and checked as a typed
    // text is; `where` is where it stood last, and is kept up to date.
    virtual void applySettingsText(quint32 id, SettingsField field, const QString &text,
                                   bool reveal, int &where) = 0;
    virtual void applyTeaText(quint32 id, TeaField field, const QString &text, bool reveal,
                              int &where) = 0;
    // Rows or teas put into the order at a position, taken out of it from there, or moved to
    // stand from `to` on.
    virtual void putRows(int row, const HeldRows &rows, bool reveal) = 0;
    virtual HeldRows takeRows(int row, int count, bool reveal) = 0;
    virtual void shiftRows(int first, int count, int to, bool reveal) = 0;
    virtual void putTeas(int tea, const HeldTeas &teas, bool reveal) = 0;
    virtual HeldTeas takeTeas(int tea, int count, bool reveal) = 0;
    virtual void shiftTeas(int first, int count, int to, bool reveal) = 0;
    // The rows from `first` on put in another order: the row at first + k comes from
    // first + from[k]. Their results go with them; notifies as a reload.
    virtual void arrangeRows(int first, const std::vector<int> &from) = 0;
    // Orders, results and pending edits all at once, the ones left in their place; notifies as
    // a reload.
    virtual void swapEdits(WorkbookEdits &edits) = 0;
    // The whole version, file and changes, the one given left in its place; notifies as a
    // reload.
    virtual void swapVersion(WorkbookVersion &version) = 0;

protected:
    ~WorkbookTables() = default;
};
