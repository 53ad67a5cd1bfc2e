/*
 * Compares two versions of the settings rows by the texts in their cells, since the value ids of
 * one version mean nothing in the other. Each side lays its rows out as one run of ids and derives
 * a hash per row from the texts. Aligning hands these hashes to the row diff, with comparisons of
 * the texts themselves beside them.
 */
#include "vm/settings_row_texts.h"

#include "vm/value_space.h"

#include <QByteArray>

#include <cstring>
#include <string_view>

namespace {

constexpr int width = SettingsRows::fieldCount;

// A hash of a text's UTF-8 bytes, eight at a time.
quint64 bytesHash(std::string_view bytes) {
    // The length is mixed in because the tail is padded with zeros: otherwise a short text and the
    // same text followed by a zero byte would hash alike. Eleven bytes make one turn of the loop,
    // then a tail of three.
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

// The hash of each value's text: for a stretch of the file its bytes, for a text of its own its
// UTF-8, so that equal texts hash alike however they are held.
class ValueHashes {
public:
    explicit ValueHashes(const SettingsValues &values) : _values(values) {
        _textHashes.reserve(values.texts().size());
        for (const QString &text : values.texts()) {
            const QByteArray utf8 = text.toUtf8();
            _textHashes.push_back(bytesHash({utf8.constData(), size_t(utf8.size())}));
        }
    }
    quint64 of(quint32 id) const {
        // A stretch is hashed anew on each call; other texts were hashed once in the constructor.
        if (_values.isSpan(id))
            return bytesHash(_values.spanText(id));
        return _textHashes[_values.textIndex(id)];
    }

private:
    const SettingsValues &_values;
    std::vector<quint64> _textHashes;
};

} // namespace

SettingsRowTexts::Side::Side(const SettingsRows &settingsRows) : rows(settingsRows) {
    // A file read in one part is its rows' ids as they lie; others are copied in order.
    if (rows.inFileOrder() && rows.size() == rows.fileRowCount() && rows.blocks().size() == 1 &&
        rows.blocks().front().plain()) {
        view = MergeRowsView(width, rows.blocks().front().plain()->data(), rows.size());
    } else {
        // The view is taken only after the append, which may move the cells in memory.
        appendSettingsRows(held, rows);
        view = held;
    }
    const ValueHashes values(rows.values());
    // Where values repeat, each is hashed once.
    const bool repeating = size_t(rows.values().size()) * 4 < size_t(view.size()) * width;
    std::vector<quint64> perValue;
    if (repeating) {
        perValue.resize(size_t(rows.values().size()));
        for (quint32 id = 0; id < quint32(perValue.size()); ++id)
            perValue[id] = values.of(id);
    }
    hashes.resize(size_t(view.size()));
    for (qsizetype r = 0; r < view.size(); ++r) {
        const quint32 *cells = view.row(r);
        quint64 h = 0x243f6a8885a308d3ULL;
        for (int c = 0; c < width; ++c) {
            // Multiplying after each cell makes the order count, so the same texts in other
            // columns normally give another hash.
            h = (h ^ (repeating ? perValue[cells[c]] : values.of(cells[c]))) * 0x100000001b3ULL;
            h ^= h >> 31U;
        }
        hashes[size_t(r)] = h;
    }
}

SettingsRowTexts::SettingsRowTexts(const SettingsRows &oldRows, const SettingsRows &newRows)
    : _old(oldRows), _new(newRows) {}

bool SettingsRowTexts::sameValue(quint32 oldId, quint32 newId) const {
    const SettingsValues &was = _old.rows.values();
    const SettingsValues &is = _new.rows.values();
    // Two stretches compare as bytes, without making a QString of either.
    if (was.isSpan(oldId) && is.isSpan(newId))
        return was.spanText(oldId) == is.spanText(newId);
    return was.text(oldId) == is.text(newId);
}

bool SettingsRowTexts::sameRow(qsizetype oldRow, qsizetype newRow) const {
    for (int c = 0; c < width; ++c) {
        if (!sameCell(oldRow, newRow, c))
            return false;
    }
    return true;
}

MergeVector<qint64> SettingsRowTexts::align() const {
    // The old rows stand as base and the new as theirs. The pointers and lambdas borrow from this
    // object, so they must not be used after it is gone.
    RowsToAlign rows;
    rows.width = width;
    rows.baseHashes = _old.hashes.data();
    rows.baseRows = _old.view.size();
    rows.theirsHashes = _new.hashes.data();
    rows.theirsRows = _new.view.size();
    rows.sameRow = [this](qsizetype b, qsizetype t) { return sameRow(b, t); };
    rows.sameCell = [this](qsizetype b, qsizetype t, int c) { return sameCell(b, t, c); };
    return alignRows(rows);
}
