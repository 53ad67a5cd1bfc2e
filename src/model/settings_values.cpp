#include "model/settings_values.h"

#include <QStringDecoder>

QString decodedCellText(QByteArrayView utf8) {
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

void SettingsValues::keepBytes(const QByteArray &bytes) {
    qsizetype spanBytes = 0;
    for (const quint64 record : _records) {
        if (!(record & textBit))
            spanBytes += lengthOf(record) + 2;
    }
    _bytes.clear();
    _copied = false;
    if (spanBytes == 0)
        return;
    // Bytes that own their memory are shared where the stretches are much of them; a copy of a
    // few stretches lets a large file's bytes go.
    const bool owned = const_cast<QByteArray &>(bytes).data_ptr().isMutable();
    if (owned && spanBytes * 4 >= bytes.size()) {
        _bytes = bytes;
        return;
    }
    copySpans(bytes);
}

void SettingsValues::copySpans(const QByteArray &from) {
    QByteArray copy;
    for (quint64 &record : _records) {
        if (record & textBit)
            continue;
        const qsizetype quote = (record & quotedBit) ? 1 : 0;
        const qsizetype offset = offsetOf(record);
        const qsizetype length = lengthOf(record);
        const qsizetype at = copy.size() + quote;
        copy.append(from.constData() + offset - quote, length + 2 * quote);
        record = (record & ~offsetMask) | quint64(at);
    }
    copy.squeeze();
    _bytes = std::move(copy);
    _copied = true;
}

void SettingsValues::append(SettingsValues &&other) {
    const auto textOffset = quint64(_texts.size());
    _records.reserve(_records.size() + other._records.size());
    for (const quint64 record : other._records)
        _records.push_back((record & textBit) ? record + textOffset : record);
    _texts.insert(_texts.end(), std::make_move_iterator(other._texts.begin()),
                  std::make_move_iterator(other._texts.end()));
    other.clear();
}

void SettingsValues::clear() {
    _records = {};
    _texts = {};
    _bytes.clear();
    _copied = false;
}

qint64 SettingsValues::memoryBytes() const {
    qint64 bytes =
        qint64(_records.capacity() * sizeof(quint64)) + qint64(_texts.capacity() * sizeof(QString));
    for (const QString &text : _texts)
        bytes += qint64(text.capacity()) * 2;
    return bytes + (_copied ? _bytes.capacity() : 0);
}
