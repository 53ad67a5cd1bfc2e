#pragma once

#include "model/settings_values.h"
#include "model/tea_model.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <iterator>
#include <vector>

// The teas of a settings file as read: their index numbers, and their names as values that
// stay bytes of the file where the writer writes them as the file holds them. A file may hold
// millions of teas, which as texts of their own would take several times the file.
class FileTeas {
public:
    FileTeas() = default;
    FileTeas(const QList<TeaModel> &teas);

    qsizetype size() const { return qsizetype(_indexes.size()); }
    bool isEmpty() const { return _indexes.empty(); }
    qint64 index(qsizetype tea) const { return _indexes[size_t(tea)]; }
    QString name(qsizetype tea) const { return _names.text(SettingsValues::ValueId(tea)); }
    TeaModel at(qsizetype tea) const { return {index(tea), name(tea)}; }
    TeaModel operator[](qsizetype tea) const { return at(tea); }
    QList<TeaModel> toList() const;
    // The names, by tea: a tea's name is the value of its position.
    const SettingsValues &names() const { return _names; }

    // A reading adds the indexes first, then a name for each tea in turn.
    void reserve(qsizetype teas) { _indexes.reserve(size_t(teas)); }
    void appendIndex(qint64 index) { _indexes.push_back(index); }
    SettingsValues &names() { return _names; }
    void clear() {
        _indexes = {};
        _names.clear();
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TeaModel;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = TeaModel;

        const_iterator(const FileTeas *teas, qsizetype tea) : _teas(teas), _tea(tea) {}
        TeaModel operator*() const { return _teas->at(_tea); }
        const_iterator &operator++() {
            ++_tea;
            return *this;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) {
            return a._tea == b._tea;
        }
        friend bool operator!=(const const_iterator &a, const const_iterator &b) {
            return a._tea != b._tea;
        }

    private:
        const FileTeas *_teas;
        qsizetype _tea;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::vector<qint64> _indexes;
    SettingsValues _names;
};
