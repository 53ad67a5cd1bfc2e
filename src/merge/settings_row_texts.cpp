/*
 * Makes two files' settings rows comparable by text although each file numbers its values on its
 * own. Construction hashes both sides, at once where there are cores for it, and then, if both
 * sides have value hashes, gives equal texts a common class number. Cell comparisons use those
 * classes, or else fingerprints backed by the texts themselves. Alignment passes the row hashes on
 * together with these exact comparisons, so a hash collision can't pass for equality there.
 */
#include "merge/settings_row_texts.h"

#include "merge/value_space.h"

#include <QByteArray>

#include <cstring>
#include <future>
#include <limits>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {

constexpr int width = SettingsRows::fieldCount;

// A hash of a text's UTF-8 bytes, eight at a time.
quint64 bytesHash(std::string_view bytes) {
    // The length goes into the seed because the tail below is padded with zeros: "a" and "a"
    // followed by a zero byte fill the same word and differ only here.
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(bytes.size());
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32U;
    }
    if (at < bytes.size()) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, bytes.size() - at);
        h = (h ^ word) * 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 29U;
    }
    return h;
}

} // namespace

// Only binds the rows; view, hashes and fingerprints stay empty until hash() has run.
SettingsRowTexts::Side::Side(const SettingsRows &settingsRows) : rows(settingsRows) {}

void SettingsRowTexts::Side::hash() {
    // A file read in one part is its rows' ids as they lie; others are copied in order.
    if (rows.inFileOrder() && rows.size() == rows.fileRowCount() && rows.blocks().size() == 1 &&
        rows.blocks().front().plain()) {
        // The view borrows the block's memory, so the rows must stay unchanged while this side is
        // in use.
        view = MergeRowsView(width, rows.blocks().front().plain()->data(), rows.size());
    } else {
        appendSettingsRows(held, rows);
        view = held;
    }
    const SettingsValues &values = rows.values();
    // Must be filled before the first hashOf call, since utf8Of reads it.
    encoded.reserve(values.texts().size());
    for (const QString &text : values.texts())
        encoded.push_back(text.toUtf8());
    QByteArray scratch;
    const auto hashOf = [&](quint32 id) { return bytesHash(utf8Of(id, scratch)); };
    const auto fingerprintOf = [](quint64 h) { return quint16(h >> 48U); };
    fingerprints.resize(size_t(values.size()));
    // Where values repeat, each is hashed once.
    if (size_t(values.size()) * 4 < size_t(view.size()) * width) {
        // Done when a value fills more than four cells on average: 1000 cells with 249 values
        // qualify, with 250 they don't. Otherwise valueHashes stays empty, which the row loop and
        // classifyValues take as the sign to do without it.
        valueHashes.resize(size_t(values.size()));
        for (quint32 id = 0; id < quint32(valueHashes.size()); ++id) {
            valueHashes[id] = hashOf(id);
            fingerprints[id] = fingerprintOf(valueHashes[id]);
        }
    }
    hashes.resize(size_t(view.size()));
    for (qsizetype r = 0; r < view.size(); ++r) {
        const quint32 *cells = view.row(r);
        quint64 h = 0x243f6a8885a308d3ULL;
        for (int c = 0; c < width; ++c) {
            quint64 cellHash = 0;
            if (valueHashes.empty()) {
                cellHash = hashOf(cells[c]);
                // Sets fingerprints only for ids that some row uses; cell comparisons take their
                // ids from rows, so they read no others.
                fingerprints[cells[c]] = fingerprintOf(cellHash);
            } else {
                cellHash = valueHashes[cells[c]];
            }
            // Mixing cell by cell makes the hash depend on column order, so swapped texts normally
            // give another hash.
            h = (h ^ cellHash) * 0x100000001b3ULL;
            h ^= h >> 31U;
        }
        hashes[size_t(r)] = h;
    }
}

// A stretch's bytes, a text's own encoded, a number written otherwise than canonically its
// canonical text's: equal texts are equal bytes however they are held.
std::string_view SettingsRowTexts::Side::utf8Of(quint32 id, QByteArray &scratch) const {
    const SettingsValues &values = rows.values();
    if (values.isSpan(id))
        return values.spanText(id);
    if (values.isNumberSpan(id)) {
        // The returned bytes lie in scratch here and last only until it is reused, so comparing
        // two values takes two scratches.
        scratch = values.text(id).toUtf8();
        return {scratch.constData(), size_t(scratch.size())};
    }
    const QByteArray &utf8 = encoded[values.textIndex(id)];
    return {utf8.constData(), size_t(utf8.size())};
}

SettingsRowTexts::SettingsRowTexts(const SettingsRows &oldRows, const SettingsRows &newRows)
    : _old(oldRows), _new(newRows) {
    // Each side is hashed on a core of its own.
    if (std::thread::hardware_concurrency() >= 2) {
        auto oldHashing = std::async(std::launch::async, [this] { _old.hash(); });
        _new.hash();
        // Waits for the old side and rethrows what its thread threw; classifyValues needs both
        // sides complete.
        oldHashing.get();
    } else {
        _old.hash();
        _new.hash();
    }
    classifyValues();
}

void SettingsRowTexts::classifyValues() {
    if (_old.valueHashes.empty() || _new.valueHashes.empty())
        return;
    // The new values by hash, each pointing at the first new value of its text, then each old
    // value at the new value of its text, if any.
    constexpr quint32 none = std::numeric_limits<quint32>::max();
    // A multimap, since different texts may share a hash; classOf settles it by comparing bytes.
    std::unordered_multimap<quint64, quint32> byHash;
    byHash.reserve(_new.valueHashes.size());
    QByteArray scratch;
    QByteArray otherScratch;
    const auto classOf = [&](const Side &side, quint32 id) {
        const auto [from, to] = byHash.equal_range(side.valueHashes[id]);
        const std::string_view text = side.utf8Of(id, scratch);
        for (auto at = from; at != to; ++at) {
            if (_new.utf8Of(at->second, otherScratch) == text)
                return at->second;
        }
        return none;
    };
    _new.classes.resize(_new.valueHashes.size());
    // New values 9.5, 85 and 9.50, the last with the text "9.5", get classes 0, 1 and 0.
    for (quint32 id = 0; id < quint32(_new.classes.size()); ++id) {
        const quint32 same = classOf(_new, id);
        _new.classes[id] = same == none ? id : same;
        if (same == none)
            byHash.emplace(_new.valueHashes[id], id);
    }
    _old.classes.resize(_old.valueHashes.size());
    // Runs after all new values are entered. An old text not found gets none, which no new class
    // equals, as those are ids below the table's size.
    for (quint32 id = 0; id < quint32(_old.classes.size()); ++id)
        _old.classes[id] = classOf(_old, id);
}

bool SettingsRowTexts::sameText(quint32 oldId, quint32 newId) const {
    QByteArray oldScratch;
    QByteArray newScratch;
    return _old.utf8Of(oldId, oldScratch) == _new.utf8Of(newId, newScratch);
}

bool SettingsRowTexts::sameRow(qsizetype oldRow, qsizetype newRow) const {
    for (int c = 0; c < width; ++c) {
        if (!sameCell(oldRow, newRow, c))
            return false;
    }
    return true;
}

int SettingsRowTexts::equalCells(qsizetype oldRow, qsizetype newRow) const {
    int equal = 0;
    for (int c = 0; c < width; ++c)
        equal += sameCell(oldRow, newRow, c) ? 1 : 0;
    return equal;
}

MergeVector<qint64> SettingsRowTexts::align() const {
    RowsToAlign rows;
    rows.width = width;
    rows.baseHashes = _old.hashes.data();
    rows.baseRows = _old.view.size();
    rows.theirsHashes = _new.hashes.data();
    rows.theirsRows = _new.view.size();
    // Called only with row numbers of the two views, old first; equal hashes alone don't prove
    // equal rows.
    rows.sameRow = [this](qsizetype b, qsizetype t) { return sameRow(b, t); };
    rows.equalCells = [this](qsizetype b, qsizetype t) { return equalCells(b, t); };
    return alignRows(rows);
}
