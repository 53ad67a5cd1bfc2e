#include "model/text_row.h"

#include <QHash>

#include <unordered_map>

TextRow::TextRow(const QStringList &texts) {
    QHash<QString, TextId> known;
    _ids.reserve(size_t(texts.size()));
    for (const QString &text : texts) {
        auto found = known.find(text);
        if (found == known.end()) {
            found = known.insert(text, TextId(_texts.size()));
            _texts.push_back(text);
        }
        _ids.push_back(*found);
    }
}

TextRow::TextRow(IdList ids, const std::function<QString(TextId)> &textOf) : _ids(std::move(ids)) {
    // Renumbered in place into the texts this row uses: the first ids of the table, which most
    // cells use, through a list; later ones, which may run into the millions, through a map.
    constexpr TextId unused = ~TextId(0);
    constexpr TextId listed = 65536;
    std::vector<TextId> renumbered;
    std::unordered_map<TextId, TextId> renumberedLater;
    for (TextId &id : _ids) {
        TextId *renumber = nullptr;
        if (id < listed) {
            if (id >= renumbered.size())
                renumbered.resize(size_t(id) + 1, unused);
            renumber = &renumbered[id];
        } else {
            renumber = &renumberedLater.try_emplace(id, unused).first->second;
        }
        if (*renumber == unused) {
            *renumber = TextId(_texts.size());
            _texts.push_back(textOf(id));
        }
        id = *renumber;
    }
}

QStringList TextRow::toList() const {
    QStringList list;
    list.reserve(size());
    for (const QString &text : *this)
        list.append(text);
    return list;
}

bool operator==(const TextRow &a, const TextRow &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype cell = 0; cell < a.size(); ++cell) {
        if (a.at(cell) != b.at(cell))
            return false;
    }
    return true;
}
