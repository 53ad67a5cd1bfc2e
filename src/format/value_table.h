#pragma once

#include "format/csv_dialect.h"
#include "format/export_rewrites.h"
#include "i18n/translate_enum.h"
#include "i18n/user_facing_error.h"
#include "model/settings_rows.h"
#include "model/settings_values.h"
#include "rules/brewing_rules.h"
#include "rules/number_text.h"
#include "rules/number_value.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The table of the values of a settings file's cells, which the reader fills and the rows point
// into. What a cell is looked up by runs once per cell of the file, so it is all here
// in line; what runs once per distinct value or per reading is in value_table.cpp.

inline bool isValidUtf8(std::string_view text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8();
#else
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
#endif
}

using ValueId = SettingsRows::ValueId;

inline std::string_view rawOf(std::string_view text, const CsvCell &cell) {
    return text.substr(size_t(cell.begin), size_t(cell.end - cell.begin));
}

// The whole cell as the file holds it: with the quotes of a quoted cell.
inline std::string_view wholeCellOf(std::string_view text, const CsvCell &cell) {
    const qsizetype quote = cell.quoted ? 1 : 0;
    return text.substr(size_t(cell.begin - quote), size_t(cell.end - cell.begin + quote));
}

// Whether the bytes are all ASCII, as most cells are: then they are UTF-8 without asking.
inline bool isAscii(std::string_view bytes) {
    quint64 high = 0;
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + at, 8);
        high |= word;
    }
    for (; at < bytes.size(); ++at)
        high |= quint64(quint8(bytes[at]));
    return (high & 0x8080808080808080ULL) == 0;
}

inline void requireUtf8(std::string_view bytes) {
    if (!isAscii(bytes) && !isValidUtf8(bytes))
        throw UserFacingError(TranslateExtension::notUtf8(), 0, 0, QStringLiteral("not-utf8"));
}

inline constexpr ValueId noValue = ~ValueId(0);

// The values met so far by the bytes of their cells: open addressing in a table of a power of
// two slots, kept at most half full. Keys are short, so a hash over whole words suffices, and
// one call per cell of a large file makes the general-purpose maps the costliest step.
class KeyIndex {
public:
    static quint64 hashOf(std::string_view key) {
        quint64 hash = quint64(key.size()) * 0x9E3779B97F4A7C15ULL;
        size_t at = 0;
        for (; at + 8 <= key.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, key.data() + at, 8);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        }
        quint64 tail = 0;
        std::memcpy(&tail, key.data() + at, key.size() - at);
        hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return hash ^ (hash >> 29);
    }

    size_t size() const { return _count; }

    ValueId find(std::string_view key, quint64 hash) const {
        if (_slots.empty())
            return noValue;
        for (size_t at = size_t(hash) & _mask;; at = (at + 1) & _mask) {
            const Slot &slot = _slots[at];
            if (slot.id == noValue)
                return noValue;
            if (slot.hash == hash && slot.key == key)
                return slot.id;
        }
    }

    void insert(std::string_view key, quint64 hash, ValueId id) {
        if ((_count + 1) * 2 > _slots.size())
            grow();
        place(Slot{key, hash, id});
        ++_count;
    }

private:
    struct Slot {
        std::string_view key;
        quint64 hash = 0;
        ValueId id = noValue;
    };

    void place(const Slot &entry) {
        size_t at = size_t(entry.hash) & _mask;
        while (_slots[at].id != noValue)
            at = (at + 1) & _mask;
        _slots[at] = entry;
    }

    void grow();

    std::vector<Slot> _slots;
    size_t _mask = 0;
    size_t _count = 0;
};

// What the reader needs to know of a cell's value, besides its id.
struct CellFacts {
    // The number the brewing rules read from its text.
    std::optional<Number> number;
    // The range-checked fields in which it fails.
    FieldMask rangeFailures = 0;
    // Whether the cell itself is a number cell, which a text row must not hold.
    bool numberCell = false;
    // The small natural number the cell spells, or -1.
    int natural = -1;
};

// The settings values met so far. Settings files repeat the same few values over and over
// (temperatures, times, species), so the first distinct values met are each decoded, checked and
// read as a number once, and found again by their bytes. Past those, a value is kept as the
// stretch of the file that holds it wherever the writer writes it as it stands, and only read:
// in a file where nothing repeats, that is nearly every value.
class ValueTable {
public:
    struct Entry {
        // The cell's text as a settings value: a number cell as its canonical text. The values
        // hold it once the entry is added.
        QString text;
        CellFacts facts;
        // The cell's bytes as they stand in the file (with the opening quote of a quoted cell,
        // so that "007" and 007 stay apart); empty where the value is not looked up by them.
        std::string_view key;
        // Where the writer writes the value otherwise than the cell's bytes: both as texts. An id
        // stands for one byte form, so this holds for every cell of that id.
        std::optional<ExportRewrites::Rewrite> rewrite;
        // Whether the key is a quoted species cell's, looked up apart (see internCell).
        bool speciesKey = false;
    };

    // What is kept of an entry once it is added, the text being among the values: a file of
    // values that never repeat still has thousands, each faulted into memory as it comes.
    struct Kept {
        CellFacts facts;
        std::string_view key;
        // Few values are written otherwise, so the rewrite lies apart.
        std::unique_ptr<const ExportRewrites::Rewrite> rewrite;
        bool speciesKey = false;
    };

    // The text and where it lies in the file's bytes, which may open with a byte-order mark
    // `textOffset` bytes long.
    ValueTable(std::string_view text, qsizetype textOffset)
        : _text(text), _textOffset(textOffset) {}

    // Room for this many values once values are kept as stretches, which costs no memory until
    // they are there; a file of few values never needs it.
    void reserve(size_t count) { _roomForSpans = count; }

    // The facts of a value held as text of its own.
    const CellFacts &factsOf(ValueId id) const { return entryOf(id).facts; }
    QString textOf(ValueId id) const;

    // The value of a small natural number, with its facts: most cells of most files, so
    // both are kept by the number.
    ValueId internSmallNatural(int natural, CellFacts &facts) {
        ValueId &id = naturalId(natural);
        if (id == noValue) {
            id = add(Entry{
                QString::number(natural), {Number::ofInteger(natural), 0, true, natural}, {}, {}});
            _naturalFacts[size_t(natural)] = factsOf(id);
        }
        facts = _naturalFacts[size_t(natural)];
        return id;
    }

    // The value of a cell of a row of text, or of the given field of a settings row.
    ValueId intern(const CsvCell &cell, CellFacts &facts,
                   SettingsField field = SettingsField::WaterTemp) {
        return internCell(cell, facts, nullptr, field);
    }
    // The same for a cell of the given field that the reader read as a plain number. The
    // facts of a value that only this cell holds tell of that field's range alone.
    ValueId internPlainNumber(const CsvCell &cell, const PlainNumber &number, SettingsField field,
                              CellFacts &facts) {
        // Once values are no longer looked up, most cells of such a file: straight to a stretch.
        if (!_lookingUp && _roomForSpans == 0 && keysFull()) {
            if (const ValueId id = plainSpanOf(cell, number, field, facts); id != noValue)
                return id;
        }
        return internCell(cell, facts, &number, field);
    }

    // Takes the other table's values in, after this one's: an id of the other table is that id
    // moved on by what this gives. A text both tables have by its bytes is held once, under an
    // id of each.
    ValueId adopt(ValueTable &&other);

    // The values written otherwise than their cells, by id; taken before the values.
    std::vector<std::pair<ValueId, ExportRewrites::Rewrite>> takeRewrites();

    // The values, their stretches in the bytes given, which are the file's.
    SettingsValues takeValues(const QByteArray &bytes, const std::shared_ptr<const void> &keeper);

private:
    // What intern() gives, where `plain` is the cell's plain number if the reader read one, and
    // `field` the field of that cell (of no account without one).
    ValueId internCell(const CsvCell &cell, CellFacts &facts, const PlainNumber *plain,
                       SettingsField field) {
        const std::string_view raw = rawOf(_text, cell);
        // Non-negative canonical integers of up to four digits are most cells, and their own
        // text.
        if (!cell.quoted) {
            if (const int natural = smallNatural(raw); natural >= 0)
                return internSmallNatural(natural, facts);
        }
        const bool keyed = raw.size() <= maxKeyBytes;
        const std::string_view key = keyed ? wholeCellOf(_text, cell) : std::string_view();
        // The species column writes a quoted 007 quoted, a number column bare: the same bytes
        // are another value there, with a rewrite of its own, and are looked up apart.
        const bool speciesKey = keyed && cell.quoted && field == SettingsField::TeaSpecies;
        KeyIndex &index = speciesKey ? _bySpeciesKey : _byKey;
        quint64 hash = 0;
        if (keyed && _lookingUp) {
            hash = KeyIndex::hashOf(key);
            const ValueId found = speciesKey ? index.find(key, hash) : find(key, hash);
            if (found != noValue) {
                facts = factsOf(found);
                return found;
            }
        }
        // Every byte of the file lies in some cell or is a separator, and equal bytes were
        // checked when first met: checking each new value checks the whole text. The reader
        // tells of most cells already that they are ASCII.
        if (!cell.ascii)
            requireUtf8(raw);
        if (!keyed || keysFull()) {
            if (const ValueId id = spanOf(cell, facts, plain, field); id != noValue)
                return id;
        }
        // A value the writer rewrites is still found by its bytes, so that one rewrite stands
        // for all its cells.
        if (keyed && !_lookingUp) {
            hash = KeyIndex::hashOf(key);
            if (const ValueId found = index.find(key, hash); found != noValue) {
                facts = factsOf(found);
                return found;
            }
        }
        Entry entry = read(cell, field);
        ValueId id = noValue;
        if (keyed) {
            entry.key = key;
            entry.speciesKey = speciesKey;
            id = addKeyed(std::move(entry), index, hash);
        } else {
            id = add(std::move(entry));
        }
        facts = factsOf(id);
        return id;
    }

    static constexpr int naturalCount = 10000;
    static constexpr size_t maxKeyBytes = 64;
    // Values that repeat are few: past this many distinct ones, in both indexes, a value is
    // rather a stretch of the file than looked up.
    static constexpr size_t maxKeys = 4096;
    bool keysFull() const { return _byKey.size() + _bySpeciesKey.size() >= maxKeys; }

    // How many lookups of a full index tell whether looking up still pays.
    static constexpr int lookupsPerVerdict = 16384;

    // The value with these bytes, if the index has it. Once the index is full, a file whose
    // cells are seldom found in it is one of values that do not repeat: lookups stop, and the
    // values are stretches of the file.
    ValueId find(std::string_view key, quint64 hash) {
        const ValueId found = _byKey.find(key, hash);
        if (keysFull()) {
            _hits += found != noValue ? 1 : 0;
            if (++_lookups == lookupsPerVerdict) {
                _lookingUp = _hits * 8 >= _lookups;
                _lookups = _hits = 0;
            }
        }
        return found;
    }

    // The value of 1 to 4 digits without a leading zero, or "0"; else -1.
    static int smallNatural(std::string_view raw) {
        if (raw.empty() || raw.size() > 4 || (raw[0] == '0' && raw.size() > 1))
            return -1;
        int value = 0;
        for (const char c : raw) {
            const auto digit = unsigned(c) - unsigned('0');
            if (digit > 9)
                return -1;
            value = value * 10 + int(digit);
        }
        return value;
    }

    ValueId &naturalId(int natural) {
        if (_naturalIds.empty()) {
            _naturalIds.assign(naturalCount, noValue);
            _naturalFacts.resize(naturalCount);
        }
        return _naturalIds[size_t(natural)];
    }

    const Kept &entryOf(ValueId id) const { return _entries[_values.textIndex(id)]; }

    ValueId add(Entry entry) {
        entry.facts.rangeFailures = rangeFailures(entry.facts.number);
        const ValueId id = _values.add(std::move(entry.text));
        _entries.push_back(Kept{entry.facts, entry.key,
                                entry.rewrite ? std::make_unique<const ExportRewrites::Rewrite>(
                                                    std::move(*entry.rewrite))
                                              : nullptr,
                                entry.speciesKey});
        _textIds.push_back(id);
        return id;
    }

    // Adds an entry that has a key; it is found by that key in `index` from then on while the
    // index has room.
    ValueId addKeyed(Entry entry, KeyIndex &index, quint64 hash) {
        const std::string_view key = entry.key;
        const ValueId id = add(std::move(entry));
        if (!keysFull())
            index.insert(key, hash, id);
        return id;
    }

    // A cell the reader read as a plain number as a stretch of the file, with its facts, where
    // the writer writes it as the file holds it; else noValue.
    ValueId plainSpanOf(const CsvCell &cell, const PlainNumber &plain, SettingsField field,
                        CellFacts &facts) {
        const auto length = qsizetype(plain.length);
        if (!SettingsValues::fitsSpan(_textOffset + cell.begin, length))
            return noValue;
        // Filled in part by part: a number made whole and copied in would wait on each cell
        // for its parts to be stored.
        Number &number = facts.number.emplace();
        number.kind = plain.isInteger ? Number::Kind::Integer : Number::Kind::Floating;
        number.integer = plain.integer;
        number.floating = plain.floating;
        facts.rangeFailures = rangeFailureIn(field, number);
        facts.numberCell = true;
        facts.natural = -1;
        // A number in another form is written in its canonical one, made as it is written.
        if (!plain.canonical)
            return _values.addNumberSpan(_textOffset + cell.begin, length, canonicalNumberText);
        return _values.addSpan(_textOffset + cell.begin, length, false);
    }

    // The cell as a stretch of the file, with its facts, where the writer writes it as the file
    // holds it; else noValue.
    ValueId spanOf(const CsvCell &cell, CellFacts &facts, const PlainNumber *plain,
                   SettingsField field);

    // Once per distinct value: what the rules and the writer make of it, and whether the writer
    // writes it back as the file has it.
    Entry read(const CsvCell &cell, SettingsField field) const;
    std::optional<ExportRewrites::Rewrite>
    writtenOtherwise(const CsvCell &cell, const QString &text, SettingsField field) const;

    std::string_view _text;
    qsizetype _textOffset;
    // Every value by id: a stretch, or a text whose entry is at its text index.
    SettingsValues _values;
    std::vector<Kept> _entries;
    // The ids of the values that are texts, in order: in a file of values that never repeat,
    // far fewer than the values.
    std::vector<ValueId> _textIds;
    std::vector<ValueId> _naturalIds;
    std::vector<CellFacts> _naturalFacts;
    KeyIndex _byKey;
    KeyIndex _bySpeciesKey;
    size_t _roomForSpans = 0;
    bool _lookingUp = true;
    int _lookups = 0;
    int _hits = 0;
};
