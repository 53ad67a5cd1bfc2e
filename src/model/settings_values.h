#pragma once

#include "model/value_records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A cell's text from its UTF-8 bytes. A U+FEFF that opens a cell is text like any other, where
// QString::fromUtf8 would drop it as a byte-order mark.
QString decodedCellText(QByteArrayView utf8);

// The values settings rows point to, by id. A value is a text of its own, or a stretch of the
// bytes of the file it was read from, where the file holds it exactly as the writer writes it:
// a file in which no value repeats is mostly such stretches, a few bytes each, and no text is
// made of them until one is asked for.
class SettingsValues {
public:
    using ValueId = quint32;
    using Records = ValueRecords;
    // The longest stretch a value may be, and the furthest offset it may start at; a longer
    // cell, or one further on, is a text of its own.
    static constexpr qsizetype maxSpanLength = (qsizetype(1) << 22) - 1;
    static constexpr qsizetype maxSpanOffset = (qsizetype(1) << 34) - 1;
    static bool fitsSpan(qsizetype offset, qsizetype length) {
        return length <= maxSpanLength && offset <= maxSpanOffset;
    }

    qsizetype size() const { return qsizetype(_records.size()) + qsizetype(_later.size()); }

    QString text(ValueId id) const {
        const quint64 record = recordOf(id);
        if (record & textBit)
            return _texts[size_t(record & ~textBit)];
        const std::string_view bytes = spanText(record);
        if (isNumberSpan(id))
            return _numberText(bytes);
        return decodedCellText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    // Whether the value is a stretch of the file that the writer writes as the file holds it;
    // then spanText() is its text as UTF-8.
    bool isSpan(ValueId id) const { return isSpanRecord(recordOf(id)) && !isNumberSpan(id); }
    std::string_view spanText(ValueId id) const { return spanText(recordOf(id)); }
    // Whether the value is a number cell of the file written otherwise than in its canonical
    // text (85.50, 007, +5): kept as the stretch of its cell, spanText(), and written as its
    // number's canonical text, which is made from those bytes where it is needed.
    bool isNumberSpan(ValueId id) const { return isMarked(_numberSpans, id); }
    bool hasNumberSpans() const { return !_numberSpans.empty(); }
    // How such a number's bytes become its canonical text: the number reading's, which the one
    // that adds such values gives.
    using NumberText = QString (*)(std::string_view bytes);
    ValueId addNumberSpan(qsizetype offset, qsizetype length, NumberText text) {
        _numberText = text;
        const ValueId id = addSpan(offset, length, false);
        mark(_numberSpans, id);
        return id;
    }
    // Whether the value is a quoted cell of the file whose text the writer writes bare ("85.5"
    // written 85.5): a stretch of the text inside the quotes, like any other (isSpan), that an
    // export writes otherwise than the file has it.
    bool isUnquotedSpan(ValueId id) const { return isMarked(_unquotedSpans, id); }
    bool hasUnquotedSpans() const { return !_unquotedSpans.empty(); }
    ValueId addUnquotedSpan(qsizetype offset, qsizetype length) {
        const ValueId id = addSpan(offset, length, false);
        mark(_unquotedSpans, id);
        return id;
    }
    // The whole cell as the file holds it (with its quotes), which is what the writer writes.
    std::string_view spanCell(ValueId id) const {
        const quint64 record = recordOf(id);
        const qsizetype quote = (record & quotedBit) ? 1 : 0;
        return {_bytes.constData() + offsetOf(record) - quote,
                size_t(lengthOf(record) + 2 * quote)};
    }
    // The index of a value that is a text of its own among texts(); only for such values.
    size_t textIndex(ValueId id) const { return textIndexOf(recordOf(id)); }
    const std::vector<QString> &texts() const { return _texts; }

    ValueId add(QString text) { return push(textRecord(addText(std::move(text)))); }
    // Another id for a value already here, which its text or stretch then serves.
    ValueId addSameAs(ValueId id) { return push(recordOf(id)); }
    // A stretch of bytes(): the cell's text from `offset` on, inside quotes where it is quoted;
    // only where fitsSpan().
    ValueId addSpan(qsizetype offset, qsizetype length, bool quoted) {
        auto lengthField = quint64(length);
        if (length >= longLength) {
            _longLengths[offset] = length;
            lengthField = longLength;
        }
        return push(quint64(offset) | (lengthField << offsetBits) | (quoted ? quotedBit : 0));
    }
    // Where a stretch lies in bytes(): its text's offset and length.
    qsizetype spanOffset(ValueId id) const { return offsetOf(recordOf(id)); }
    qsizetype spanLength(ValueId id) const { return lengthOf(recordOf(id)); }

    // For a reading in two parts: the second part's records are taken over as they lie, after
    // this one's, once its texts are put among these (addText) and its text records point
    // there.
    quint64 recordOf(ValueId id) const {
        return id < _records.size() ? _records[id] : _later[id - _records.size()];
    }
    static bool isSpanRecord(quint64 record) { return !(record & textBit); }
    static size_t textIndexOf(quint64 record) { return size_t(record & ~textBit); }
    static quint64 textRecord(size_t index) { return textBit | quint64(index); }
    size_t addText(QString text) {
        _texts.push_back(std::move(text));
        return _texts.size() - 1;
    }
    // The records, with what else their stretches need; none are left here.
    struct TakenRecords {
        Records records;
        // The bytes the stretches take with their quotes, and the lengths of long ones.
        qsizetype spanBytes = 0;
        std::unordered_map<qsizetype, qsizetype> longLengths;
        // The numbers written otherwise, by id among these records.
        std::vector<ValueId> numberSpans;
        NumberText numberText = nullptr;
        // The quoted cells written bare, the same way.
        std::vector<ValueId> unquotedSpans;
    };
    TakenRecords takeRecords();
    // Records taken from values of the same bytes.
    void appendRecords(TakenRecords taken);

    // The bytes the stretches lie in. A file's bytes are shared, not copied, and so are bytes
    // that do not own their memory where a keeper keeps them; others (a mapping, a buffer of the
    // caller's) are not kept at all: the stretches are copied out of them, as they are where they
    // are a small part of the file.
    void keepBytes(const QByteArray &bytes, const std::shared_ptr<const void> &keeper = {});
    // Whether stretches lie in bytes kept here, which then live as long as the values do.
    bool holdsBytes() const { return !_bytes.isEmpty(); }
    // Room for this many values in all; a reading reserves for what the file could hold, which
    // costs no memory until it is used.
    void reserve(size_t count) { _records.reserve(count); }
    void clear();

private:
    static constexpr quint64 textBit = Records::textBit;
    static constexpr quint64 quotedBit = Records::quotedBit;
    static constexpr int offsetBits = Records::offsetBits;
    static constexpr int lengthBits = Records::lengthBits;
    static constexpr quint64 offsetMask = Records::offsetMask;
    static_assert(offsetMask == quint64(maxSpanOffset));
    // A record's length field at its largest stands for a length kept apart, by the stretch's
    // offset: cells that long are few.
    static constexpr qsizetype longLength = (qsizetype(1) << lengthBits) - 1;

    static qsizetype offsetOf(quint64 record) { return qsizetype(record & offsetMask); }
    qsizetype lengthOf(quint64 record) const {
        const auto length = qsizetype((record >> offsetBits) & quint64(longLength));
        return length == longLength ? _longLengths.at(offsetOf(record)) : length;
    }
    std::string_view spanText(quint64 record) const {
        return {_bytes.constData() + offsetOf(record), size_t(lengthOf(record))};
    }
    // Copies every stretch into bytes of its own, letting the file's go.
    void copySpans(const QByteArray &from);
    void copySpans(const QByteArray &from, Records &records, QByteArray &copy,
                   std::unordered_map<qsizetype, qsizetype> &longLengths);

    // One bit a value, for the few kinds of value written otherwise; none until one is set.
    static bool isMarked(const std::vector<quint64> &bits, ValueId id) {
        return id / 64 < bits.size() && (bits[id / 64] >> (id % 64)) & 1;
    }
    static void mark(std::vector<quint64> &bits, ValueId id) {
        if (id / 64 >= bits.size())
            bits.resize(id / 64 + 1);
        bits[id / 64] |= quint64(1) << (id % 64);
    }
    static std::vector<ValueId> marked(const std::vector<quint64> &bits);

    // Values are added at the end of the later records once there are any.
    ValueId push(quint64 record) {
        if (isSpanRecord(record))
            _spanBytes += lengthOf(record) + 2;
        Records &into = _later.empty() ? _records : _later;
        into.push_back(record);
        return ValueId(size() - 1);
    }

    Records _records;
    Records _later;
    // What the stretches take of the bytes, each with two bytes for its quotes or separator.
    qsizetype _spanBytes = 0;
    std::unordered_map<qsizetype, qsizetype> _longLengths;
    std::vector<QString> _texts;
    // The numbers and the quoted cells written otherwise (see mark()).
    std::vector<quint64> _numberSpans;
    std::vector<quint64> _unquotedSpans;
    NumberText _numberText = nullptr;
    QByteArray _bytes;
    std::shared_ptr<const void> _keeper;
};
