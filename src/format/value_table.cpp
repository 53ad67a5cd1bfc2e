#include "format/value_table.h"

#include "format/number_text.h"
#include "format/written_bytes.h"

void KeyIndex::grow() {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    _mask = _slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.id != noValue)
            place(slot);
    }
}

std::vector<ValueId> ValueTable::adopt(ValueTable &&other) {
    std::vector<ValueId> ids;
    ids.reserve(other._entries.size());
    for (Entry &entry : other._entries) {
        if (entry.natural >= 0) {
            ValueId &id = naturalId(entry.natural);
            if (id == noValue)
                id = add(std::move(entry));
            ids.push_back(id);
        } else if (!entry.key.empty()) {
            const quint64 hash = KeyIndex::hashOf(entry.key);
            if (const ValueId found = _byKey.find(entry.key, hash); found != noValue) {
                ids.push_back(found);
                continue;
            }
            ids.push_back(addKeyed(std::move(entry), hash));
        } else {
            ids.push_back(add(std::move(entry)));
        }
    }
    return ids;
}

std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> ValueTable::takeRewrites() {
    std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> rewrites;
    for (size_t id = 0; id < _entries.size(); ++id) {
        if (_entries[id].rewrite)
            rewrites.emplace_back(ValueId(id), std::move(*_entries[id].rewrite));
    }
    return rewrites;
}

std::vector<QString> ValueTable::takeTexts() {
    std::vector<QString> texts;
    texts.reserve(_entries.size());
    for (Entry &entry : _entries)
        texts.push_back(std::move(entry.text));
    _entries.clear();
    return texts;
}

// Once per distinct value: what the rules and the writer make of it, and whether the writer
// writes it back as the file has it.
ValueTable::Entry ValueTable::read(const CsvCell &cell) const {
    const std::string_view raw = rawOf(_text, cell);
    if (const auto number = cellNumber(_text, cell)) {
        // Most settings cells are plain integers already in canonical form, which the writer
        // writes as they are.
        if (!cell.quoted && isCanonicalIntegerText(raw))
            return Entry{QString::fromLatin1(raw.data(), qsizetype(raw.size())),
                         number,
                         true,
                         -1,
                         0,
                         {},
                         {}};
        Entry entry{canonicalText(*number), number, true, -1, 0, {}, {}};
        entry.rewrite = writtenOtherwise(cell, entry.text);
        return entry;
    }
    if (!cell.closedByQuote) {
        Entry entry{cellText(_text, cell), std::nullopt, false, -1, 0, {}, {}};
        // A bare text is written as it stands unless it holds what the writer quotes.
        if (cell.quoted || raw.find_first_of("\"\r\n") != std::string_view::npos)
            entry.rewrite = writtenOtherwise(cell, entry.text);
        return entry;
    }
    // A quoted text cell, such as "007": the rules read the number of its text. The text
    // comes from cellText, which keeps a U+FEFF that opens the cell.
    const QByteArray bytes = cellBytes(_text, cell);
    Entry entry{cellText(_text, cell),
                readNumber(std::string_view(bytes.constData(), size_t(bytes.size()))),
                false,
                -1,
                0,
                {},
                {}};
    entry.rewrite = writtenOtherwise(cell, entry.text);
    return entry;
}

std::optional<ExportRewrites::Rewrite> ValueTable::writtenOtherwise(const CsvCell &cell,
                                                                    const QString &text) const {
    return rewriteOf(wholeCellOf(_text, cell), settingsCellBytes(text));
}
