#pragma once

#include "platform/large_pages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <string_view>
#include <vector>

// A cell's text from its UTF-8 bytes. A U+FEFF that opens a cell is text like any other, where
// QString::fromUtf8 would drop it as a byte-order mark.
QString decodedCellText(QByteArrayView utf8);

// The values settings rows point to, by id. A value is a text of its own, or a stretch of the
// bytes of the file it was read from, where the file holds it exactly as the writer writes it:
// a file in which no value repeats is mostly such stretches, four bytes each, and no text is
// made of them until one is asked for. A stretch keeps only where it starts: where it ends and
// whether it is quoted are told by the bytes around it, which the dialect fixes (see spanEnd).
class SettingsValues {
public:
    using ValueId = quint32;
    // Each value as one word: a text's index, or a stretch's offset.
    using Records = std::vector<quint32, LargePageAllocator<quint32>>;
    // Stretches lie in the first 2 GiB of their bytes; a cell that ends past there is a text of
    // its own.
    static constexpr qsizetype spansEndBefore = qsizetype(1) << 31;

    qsizetype size() const { return qsizetype(_records.size()) + qsizetype(_later.size()); }

    QString text(ValueId id) const {
        const quint32 record = recordOf(id);
        if (record & textBit)
            return _texts[size_t(record & ~textBit)];
        const std::string_view bytes = spanTextOf(record);
        return decodedCellText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    // The value's text as UTF-8 where it is a stretch of the file, else none.
    bool isSpan(ValueId id) const { return isSpanRecord(recordOf(id)); }
    std::string_view spanText(ValueId id) const { return spanTextOf(recordOf(id)); }
    // The whole cell as the file holds it (with its quotes), which is what the writer writes.
    std::string_view spanCell(ValueId id) const {
        const qsizetype offset = offsetOf(recordOf(id));
        const qsizetype quote = isQuotedAt(offset) ? 1 : 0;
        return {_bytes.constData() + offset - quote,
                size_t(spanEnd(offset, quote != 0) - offset + 2 * quote)};
    }
    // The index of a value that is a text of its own among texts(); only for such values.
    size_t textIndex(ValueId id) const { return textIndexOf(recordOf(id)); }
    const std::vector<QString> &texts() const { return _texts; }

    ValueId add(QString text) { return push(textRecord(addText(std::move(text)))); }
    // Another id for a value already here, which its text or stretch then serves.
    ValueId addSameAs(ValueId id) { return push(recordOf(id)); }
    // A stretch of the bytes: the cell's text, `length` bytes from `offset` on, inside quotes
    // where it is quoted. The cell ends where the dialect ends it: a bare one at the next comma
    // or CR LF, a quoted one at its next quote, which must be its closing one. Only for cells
    // that end before spansEndBefore.
    ValueId addSpan(qsizetype offset, qsizetype length) {
        _spanBytes += length + 2;
        return push(quint32(offset));
    }
    // Where a stretch lies in bytes(): its text's offset and length.
    qsizetype spanOffset(ValueId id) const { return offsetOf(recordOf(id)); }
    // Where the text of the stretch at `offset` in these bytes ends.
    static qsizetype spanEndIn(const char *bytes, qsizetype size, qsizetype offset, bool quoted);
    qsizetype spanLength(ValueId id) const {
        const qsizetype offset = offsetOf(recordOf(id));
        return spanEnd(offset, isQuotedAt(offset)) - offset;
    }

    // For a reading in two parts: the second part's records are taken over as they lie, after
    // this one's, once its texts are put among these (addText) and its text records point
    // there.
    quint32 recordOf(ValueId id) const {
        return id < _records.size() ? _records[id] : _later[id - _records.size()];
    }
    static bool isSpanRecord(quint32 record) { return !(record & textBit); }
    static size_t textIndexOf(quint32 record) { return size_t(record & ~textBit); }
    static quint32 textRecord(size_t index) { return textBit | quint32(index); }
    size_t addText(QString text) {
        _texts.push_back(std::move(text));
        return _texts.size() - 1;
    }
    Records takeRecords() {
        Records records = std::move(_records);
        _records = Records();
        return records;
    }
    // The other's stretches lie in the same bytes as these.
    void appendRecords(Records records, qsizetype spanBytes);
    qsizetype spanBytes() const { return _spanBytes; }

    // The bytes the stretches lie in. A file's bytes are shared, not copied, and so are bytes
    // that do not own their memory where a keeper keeps them; others (a mapping, a buffer of the
    // caller's) are not kept at all: the stretches are copied out of them, as they are where they
    // are a small part of the file.
    void keepBytes(const QByteArray &bytes, const std::shared_ptr<const void> &keeper = {});
    // Room for this many values in all; a reading reserves for what the file could hold, which
    // costs no memory until it is used.
    void reserve(size_t count) { _records.reserve(count); }
    void clear();

private:
    static constexpr quint32 textBit = quint32(1) << 31;

    static qsizetype offsetOf(quint32 record) { return qsizetype(record); }
    // A quoted cell's text follows its opening quote; a bare cell's follows a comma or a row's
    // end, or opens the bytes.
    bool isQuotedAt(qsizetype offset) const {
        return offset > 0 && _bytes.constData()[offset - 1] == '"';
    }
    // Where the text of the stretch at `offset` ends.
    qsizetype spanEnd(qsizetype offset, bool quoted) const {
        return spanEndIn(_bytes.constData(), _bytes.size(), offset, quoted);
    }
    std::string_view spanTextOf(quint32 record) const {
        const qsizetype offset = offsetOf(record);
        return {_bytes.constData() + offset, size_t(spanEnd(offset, isQuotedAt(offset)) - offset)};
    }
    // Copies every stretch into bytes of its own, letting the file's go.
    void copySpans(const QByteArray &from);

    // Values are added at the end of the later records once there are any.
    ValueId push(quint32 record) {
        Records &into = _later.empty() ? _records : _later;
        into.push_back(record);
        return ValueId(size() - 1);
    }

    Records _records;
    Records _later;
    // What the stretches take of their bytes, their quotes counted: whether sharing the file's
    // bytes pays.
    qsizetype _spanBytes = 0;
    std::vector<QString> _texts;
    QByteArray _bytes;
    std::shared_ptr<const void> _keeper;
};
