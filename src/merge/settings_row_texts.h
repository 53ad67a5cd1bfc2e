#pragma once

#include "merge/row_alignment.h"
#include "model/settings_rows.h"

#include <QByteArray>

#include <string_view>
#include <vector>

// Two files' settings rows compared by the texts of their cells, each file's rows keeping its own
// value ids: no table of both files' values is made, so that files whose values never repeat
// cost a hash of each row and not an index of every value. Both files must outlive it.
class SettingsRowTexts {
public:
    SettingsRowTexts(const SettingsRows &oldRows, const SettingsRows &newRows);

    // Whether the cell of an old row and of a new row, or the whole rows, hold the same texts.
    bool sameCell(qsizetype oldRow, qsizetype newRow, int field) const {
        return sameValue(_old.view.row(oldRow)[field], _new.view.row(newRow)[field]);
    }
    bool sameRow(qsizetype oldRow, qsizetype newRow) const;
    int equalCells(qsizetype oldRow, qsizetype newRow) const;
    // For each new row, the old row it is, or -1 (alignRows).
    MergeVector<qint64> align() const;

private:
    bool sameValue(quint32 oldId, quint32 newId) const {
        if (!_old.classes.empty())
            return _old.classes[oldId] == _new.classes[newId];
        return _old.fingerprints[oldId] == _new.fingerprints[newId] && sameText(oldId, newId);
    }
    bool sameText(quint32 oldId, quint32 newId) const;
    void classifyValues();

    struct Side {
        explicit Side(const SettingsRows &rows);
        // The ids, hashes and fingerprints: the two sides' are made at once.
        void hash();
        const SettingsRows &rows;
        // The rows' value ids, where they are not the file's own block as it lies.
        MergeRows held{SettingsRows::fieldCount, {}};
        MergeRowsView view;
        MergeVector<quint64> hashes;
        // Each text of its own as UTF-8, by its index; where values repeat, each value's hash.
        std::vector<QByteArray> encoded;
        std::vector<quint64> valueHashes;
        // A few bits of each value's hash, so that most unequal cells are told apart without
        // their texts.
        std::vector<quint16> fingerprints;
        // Where values repeat on both sides, each value's class: equal texts, equal classes,
        // so that cells compare by a number (none for an old value the new file lacks).
        std::vector<quint32> classes;
        // The value's text as UTF-8; `scratch` holds it where it is made here.
        std::string_view utf8Of(quint32 id, QByteArray &scratch) const;
    };
    Side _old;
    Side _new;
};
