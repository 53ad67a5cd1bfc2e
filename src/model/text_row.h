#pragma once

#include "platform/large_pages.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <iterator>
#include <vector>

// A row of texts (the header, title or footer row) held compactly: each distinct text once and
// an id per cell, so that a row of millions of empty cells takes a few bytes per cell.
class TextRow {
public:
    using TextId = quint32;
    using IdList = std::vector<TextId, LargePageAllocator<TextId>>;

    TextRow() = default;
    TextRow(const QStringList &texts);
    // A row of ids into a larger table, whose texts textOf gives; only those used are kept.
    TextRow(IdList ids, const std::function<QString(TextId)> &textOf);

    qsizetype size() const { return qsizetype(_ids.size()); }
    bool isEmpty() const { return _ids.empty(); }
    const QString &at(qsizetype cell) const { return _texts[_ids[size_t(cell)]]; }
    const QString &first() const { return at(0); }
    QStringList toList() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = const QString *;
        using reference = const QString &;

        const_iterator(const TextRow *row, qsizetype cell) : _row(row), _cell(cell) {}
        reference operator*() const { return _row->at(_cell); }
        const_iterator &operator++() {
            ++_cell;
            return *this;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) {
            return a._cell == b._cell;
        }
        friend bool operator!=(const const_iterator &a, const const_iterator &b) {
            return a._cell != b._cell;
        }

    private:
        const TextRow *_row;
        qsizetype _cell;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const TextRow &a, const TextRow &b);
    friend bool operator!=(const TextRow &a, const TextRow &b) { return !(a == b); }

private:
    std::vector<QString> _texts;
    IdList _ids;
};
