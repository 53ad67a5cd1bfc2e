/*
 * Keeps the bytes that stretch records point into, and passes records from one reading to another.
 * takeRecords() and appendRecords() join two parts while their offsets still count in the same
 * bytes. keepBytes() comes after them, as it weighs the total length of the stretches and may
 * rewrite the offsets to fit a smaller copy. Marks go by value id, so they outlast such a copy but
 * shift when records are appended.
 */
#include "model/settings_values.h"

#include <QStringDecoder>

QString decodedCellText(QByteArrayView utf8) {
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

void SettingsValues::keepBytes(const QByteArray &bytes, const std::shared_ptr<const void> &keeper) {
    _bytes.clear();
    _keeper.reset();
    if (_spanBytes == 0)
        return;
    // Bytes that own their memory are shared where the stretches are much of them; a copy of a
    // few stretches lets a large file's bytes go.
    const bool owned = keeper || const_cast<QByteArray &>(bytes).data_ptr().isMutable();
    // With 25 MB of stretches in a 100 MB file the bytes are shared and the offsets stand; with 24
    // MB the stretches are copied.
    if (owned && _spanBytes * 4 >= bytes.size()) {
        _bytes = bytes;
        _keeper = keeper;
        return;
    }
    copySpans(bytes);
}

void SettingsValues::copySpans(const QByteArray &from) {
    QByteArray copy;
    std::unordered_map<qsizetype, qsizetype> longLengths;
    // Both calls look up long lengths by the old offsets, so _longLengths is replaced only after
    // the second.
    copySpans(from, _records, copy, longLengths);
    copySpans(from, _later, copy, longLengths);
    copy.squeeze();
    _bytes = std::move(copy);
    _longLengths = std::move(longLengths);
}

void SettingsValues::copySpans(const QByteArray &from, Records &records, QByteArray &copy,
                               std::unordered_map<qsizetype, qsizetype> &longLengths) {
    // The records are made anew, their stretches where the copy holds them.
    Records copied;
    copied.reserve(records.size());
    for (size_t at = 0; at < records.size(); ++at) {
        const quint64 record = records[at];
        if (record & textBit) {
            copied.push_back(record);
            continue;
        }
        const qsizetype quote = (record & quotedBit) ? 1 : 0;
        const qsizetype offset = offsetOf(record);
        const qsizetype length = lengthOf(record);
        // The offset points past the opening quote, which spanCell() reaches back for. With 10
        // bytes copied so far, a quoted text of 4 gets offset 11 and the copy grows by 6.
        const qsizetype copiedAt = copy.size() + quote;
        copy.append(from.constData() + offset - quote, length + 2 * quote);
        copied.push_back((record & ~offsetMask) | quint64(copiedAt));
        if (length >= longLength)
            longLengths[copiedAt] = length;
    }
    records = std::move(copied);
}

SettingsValues::TakenRecords SettingsValues::takeRecords() {
    TakenRecords taken{std::move(_records),  _spanBytes,  std::move(_longLengths),
                       marked(_numberSpans), _numberText, marked(_unquotedSpans)};
    _records = Records();
    _spanBytes = 0;
    _longLengths.clear();
    _numberSpans.clear();
    _unquotedSpans.clear();
    return taken;
}

std::vector<SettingsValues::ValueId> SettingsValues::marked(const std::vector<quint64> &bits) {
    std::vector<ValueId> ids;
    for (size_t word = 0; word < bits.size(); ++word) {
        // Each round takes the lowest set bit and clears it: bits 1 and 3 of word 1 give ids 65
        // and 67.
        for (quint64 rest = bits[word]; rest != 0; rest &= rest - 1)
            ids.push_back(ValueId(word * 64 + size_t(__builtin_ctzll(rest))));
    }
    return ids;
}

void SettingsValues::appendRecords(TakenRecords taken) {
    // Taken before the records go in, while size() is still the first new id: with 1000 values
    // here, mark 3 becomes 1003.
    const auto first = ValueId(size());
    for (const ValueId id : taken.numberSpans)
        mark(_numberSpans, first + id);
    for (const ValueId id : taken.unquotedSpans)
        mark(_unquotedSpans, first + id);
    if (taken.numberText)
        _numberText = taken.numberText;
    _spanBytes += taken.spanBytes;
    _longLengths.merge(taken.longLengths);
    // The first two lists are moved in whole; a further one is copied to the end of _later, so ids
    // already given out keep their values.
    if (_records.empty() && _later.empty())
        _records = std::move(taken.records);
    else if (_later.empty())
        _later = std::move(taken.records);
    else
        _later.append(taken.records);
}

void SettingsValues::clear() {
    _records = {};
    _later = {};
    _spanBytes = 0;
    _longLengths.clear();
    _texts = {};
    _numberSpans = {};
    _unquotedSpans = {};
    _bytes.clear();
    _keeper.reset();
}
