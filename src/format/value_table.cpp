#include "format/value_table.h"

#include "format/written_bytes.h"
#include "rules/number_text.h"

#include <QtEndian>

#include <algorithm>
#include <array>

void KeyIndex::grow() {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    _mask = _slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.id != noValue)
            place(slot);
    }
}

QString ValueTable::textOf(ValueId id) const {
    if (!_values.isSpan(id) && !_values.isNumberSpan(id))
        return _values.text(id);
    if (_values.isNumberSpan(id))
        return canonicalNumberText(_text.substr(size_t(_values.spanOffset(id) - _textOffset),
                                                size_t(_values.spanLength(id))));
    const std::string_view bytes =
        _text.substr(size_t(_values.spanOffset(id) - _textOffset), size_t(_values.spanLength(id)));
    return decodedCellText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

ValueId ValueTable::adopt(ValueTable &&other) {
    const auto moved = ValueId(_values.size());
    // The other's records are taken over where they lie: its stretches as they are, its texts
    // put among these, or pointed at the text here that has the same bytes.
    SettingsValues::TakenRecords taken = other._values.takeRecords();
    SettingsValues::Records &records = taken.records;
    for (const ValueId otherId : other._textIds) {
        const auto id = ValueId(moved + otherId);
        _textIds.push_back(id);
        const size_t otherText = SettingsValues::textIndexOf(records[otherId]);
        Kept &entry = other._entries[otherText];
        ValueId same = noValue;
        quint64 hash = 0;
        if (entry.facts.natural >= 0) {
            ValueId &natural = naturalId(entry.facts.natural);
            same = natural;
            if (same == noValue) {
                natural = id;
                _naturalFacts[size_t(entry.facts.natural)] = entry.facts;
            }
        } else if (!entry.key.empty()) {
            hash = KeyIndex::hashOf(entry.key);
            same = (entry.speciesKey ? _bySpeciesKey : _byKey).find(entry.key, hash);
        }
        if (same != noValue) {
            records.set(otherId, _values.recordOf(same));
            continue;
        }
        records.set(otherId,
                    SettingsValues::textRecord(_values.addText(other._values.texts()[otherText])));
        KeyIndex &index = entry.speciesKey ? _bySpeciesKey : _byKey;
        if (!entry.key.empty() && !keysFull())
            index.insert(entry.key, hash, id);
        _entries.push_back(std::move(entry));
    }
    _values.appendRecords(std::move(taken));
    other._values.clear();
    other._entries.clear();
    other._textIds.clear();
    return moved;
}

std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> ValueTable::takeRewrites() {
    std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> rewrites;
    for (const ValueId id : _textIds) {
        // A text may serve several ids, each with the rewrite.
        const Kept &entry = _entries[_values.textIndex(id)];
        if (entry.rewrite)
            rewrites.emplace_back(id, *entry.rewrite);
    }
    return rewrites;
}

SettingsValues ValueTable::takeValues(const QByteArray &bytes,
                                      const std::shared_ptr<const void> &keeper) {
    _values.keepBytes(bytes, keeper);
    _entries.clear();
    return std::move(_values);
}

namespace {

// Whether the text holds a byte the writer quotes a settings text for: a comma (only ever in a
// quoted cell), a quote, CR or LF.
bool holdsQuotedByte(std::string_view text, bool commaToo) {
    // Asked of every text of a file whose values do not repeat: eight bytes at a time.
    const char *at = text.data();
    const char *end = at + text.size();
    for (; end - at >= 8; at += 8) {
        const auto word = qFromLittleEndian<quint64>(at);
        if (bytesEqualTo(word, '"') | bytesEqualTo(word, '\r') | bytesEqualTo(word, '\n') |
            (commaToo ? bytesEqualTo(word, ',') : 0))
            return true;
    }
    return std::any_of(at, end, [commaToo](char c) {
        return c == '"' || c == '\r' || c == '\n' || (commaToo && c == ',');
    });
}

// The number a text reads as, and whether the text is that number's canonical text: told from
// the bytes where the number is plainly written, else by writing the number.
std::optional<Number> numberOf(std::string_view text, bool &canonical) {
    std::optional<Number> number = readPlainNumber(text, canonical);
    if (number)
        return number;
    // Files pad numbers with spaces and give them a sign: a plain number all the same, which no
    // canonical text is.
    canonical = false;
    std::string_view inner = text;
    const auto isAsciiSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!inner.empty() && isAsciiSpace(inner.front()))
        inner.remove_prefix(1);
    while (!inner.empty() && isAsciiSpace(inner.back()))
        inner.remove_suffix(1);
    const bool negative = !inner.empty() && inner.front() == '-';
    if (!inner.empty() && (negative || inner.front() == '+'))
        inner.remove_prefix(1);
    bool ignored = false;
    if (!inner.empty() && inner.front() != '-' && (number = readPlainNumber(inner, ignored))) {
        if (negative && number->isInteger())
            number->integer = -number->integer;
        else if (negative)
            number->floating = -number->floating;
        return number;
    }
    // Scientific notation in the range of plain canonical texts, as a whole file of it has.
    if ((number = readScientificNumber(text)))
        return number;
    number = readNumber(text);
    if (number) {
        std::array<char, canonicalNumberRoom> made;
        canonical = std::string_view(made.data(), writeCanonicalNumber(text, made.data())) == text;
    }
    return number;
}

} // namespace

ValueId ValueTable::spanOf(const CsvCell &cell, CellFacts &facts, const PlainNumber *plain,
                           SettingsField field) {
    if (_roomForSpans > 0) {
        _values.reserve(_roomForSpans);
        _roomForSpans = 0;
    }
    if (plain)
        return plainSpanOf(cell, *plain, field, facts);
    const std::string_view raw = rawOf(_text, cell);
    if (!SettingsValues::fitsSpan(_textOffset + cell.begin, qsizetype(raw.size())))
        return noValue;
    if (!cell.quoted) {
        bool canonical = false;
        const std::optional<Number> number = numberOf(raw, canonical);
        // The writer quotes a text with a quote or a line break.
        if (!number && holdsQuotedByte(raw, false))
            return noValue;
        facts = CellFacts{number, rangeFailures(number), number.has_value(), -1};
        // A number in another form is written in its canonical one, made as it is written.
        if (number && !canonical)
            return _values.addNumberSpan(_textOffset + cell.begin, qsizetype(raw.size()),
                                         canonicalNumberText);
        return _values.addSpan(_textOffset + cell.begin, qsizetype(raw.size()), false);
    }
    // A quoted text without doubled quotes. The writer writes it quoted too where it holds a
    // comma or a line break, or, as a species, where it would read back as a number of another
    // text; else bare, which a file quoting every cell has in nearly every cell: then it is the
    // stretch inside the quotes, its rewrite told by the values. A number of another text, such
    // as a quoted 007, is written bare in one column and quoted in another: a text of its own.
    if (!cell.closedByQuote || raw.size() < 2)
        return noValue;
    const std::string_view inner = raw.substr(0, raw.size() - 1);
    if (inner.find('"') != std::string_view::npos)
        return noValue;
    bool canonical = false;
    const std::optional<Number> number = numberOf(inner, canonical);
    const bool readsAsAnother = number && !canonical;
    const bool quoted =
        holdsQuotedByte(inner, true) || (field == SettingsField::TeaSpecies && readsAsAnother);
    if (!quoted && readsAsAnother)
        return noValue;
    facts = CellFacts{number, rangeFailures(number), false, -1};
    if (!quoted)
        return _values.addUnquotedSpan(_textOffset + cell.begin, qsizetype(inner.size()));
    return _values.addSpan(_textOffset + cell.begin, qsizetype(inner.size()), true);
}

// Once per distinct value: what the rules and the writer make of it, and whether the writer
// writes it back as the file has it.
ValueTable::Entry ValueTable::read(const CsvCell &cell, SettingsField field) const {
    const std::string_view raw = rawOf(_text, cell);
    if (const auto number = cellNumber(_text, cell)) {
        // Most settings cells are plain integers already in canonical form, which the writer
        // writes as they are.
        if (!cell.quoted && isCanonicalIntegerText(raw))
            return Entry{QString::fromLatin1(raw.data(), qsizetype(raw.size())),
                         {number, 0, true, -1},
                         {},
                         {}};
        Entry entry{canonicalText(*number), {number, 0, true, -1}, {}, {}};
        entry.rewrite = writtenOtherwise(cell, entry.text, field);
        return entry;
    }
    if (!cell.closedByQuote) {
        Entry entry{cellText(_text, cell), {}, {}, {}};
        // A bare text is written as it stands unless it holds what the writer quotes.
        if (cell.quoted || raw.find_first_of("\"\r\n") != std::string_view::npos)
            entry.rewrite = writtenOtherwise(cell, entry.text, field);
        return entry;
    }
    // A quoted text cell, such as "007": the rules read the number of its text. The text
    // comes from cellText, which keeps a U+FEFF that opens the cell.
    const QByteArray bytes = cellBytes(_text, cell);
    Entry entry{
        cellText(_text, cell),
        {readNumber(std::string_view(bytes.constData(), size_t(bytes.size()))), 0, false, -1},
        {},
        {}};
    entry.rewrite = writtenOtherwise(cell, entry.text, field);
    return entry;
}

std::optional<ExportRewrites::Rewrite>
ValueTable::writtenOtherwise(const CsvCell &cell, const QString &text, SettingsField field) const {
    return rewriteOf(wholeCellOf(_text, cell), settingsCellBytes(text, field));
}
