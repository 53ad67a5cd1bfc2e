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
    qsizetype spanBytes = 0;
    for (const Records *records : {&_records, &_later}) {
        for (const quint64 record : *records) {
            if (!(record & textBit))
                spanBytes += lengthOf(record) + 2;
        }
    }
    _bytes.clear();
    _keeper.reset();
    if (spanBytes == 0)
        return;
    // Bytes that own their memory are shared where the stretches are much of them; a copy of a
    // few stretches lets a large file's bytes go.
    const bool owned = keeper || const_cast<QByteArray &>(bytes).data_ptr().isMutable();
    if (owned && spanBytes * 4 >= bytes.size()) {
        _bytes = bytes;
        _keeper = keeper;
        return;
    }
    copySpans(bytes);
}

void SettingsValues::copySpans(const QByteArray &from) {
    QByteArray copy;
    for (Records *records : {&_records, &_later}) {
        for (quint64 &record : *records)
            copySpan(from, record, copy);
    }
    copy.squeeze();
    _bytes = std::move(copy);
}

void SettingsValues::copySpan(const QByteArray &from, quint64 &record, QByteArray &copy) {
    if (record & textBit)
        return;
    const qsizetype quote = (record & quotedBit) ? 1 : 0;
    const qsizetype offset = offsetOf(record);
    const qsizetype length = lengthOf(record);
    const qsizetype at = copy.size() + quote;
    copy.append(from.constData() + offset - quote, length + 2 * quote);
    record = (record & ~offsetMask) | quint64(at);
}

void SettingsValues::appendRecords(Records records) {
    if (_records.empty() && _later.empty())
        _records = std::move(records);
    else if (_later.empty())
        _later = std::move(records);
    else
        _later.insert(_later.end(), records.cbegin(), records.cend());
}

void SettingsValues::clear() {
    _records = {};
    _later = {};
    _texts = {};
    _bytes.clear();
    _keeper.reset();
}
