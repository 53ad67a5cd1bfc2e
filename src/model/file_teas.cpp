/*
 * Turns a list of teas into matching columns of indexes and names and back; each tea adds to both,
 * keeping positions aligned.
 */
#include "model/file_teas.h"

FileTeas::FileTeas(const QList<TeaModel> &teas) {
    _indexes.reserve(size_t(teas.size()));
    _names.reserve(size_t(teas.size()));
    for (const TeaModel &tea : teas) {
        _indexes.push_back(tea.index);
        _names.add(tea.name);
    }
}

QList<TeaModel> FileTeas::toList() const {
    QList<TeaModel> teas;
    teas.reserve(size());
    for (const TeaModel &tea : *this)
        teas.append(tea);
    return teas;
}
