#include "model/settings_values.h"

#include <QStringDecoder>

#include <cstring>

QString decodedCellText(QByteArrayView utf8) {
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

qsizetype SettingsValues::spanEndIn(const char *bytes, qsizetype size, qsizetype offset,
                                    bool quoted) {
    const char *at = bytes + offset;
    const char *end = bytes + size;
    if (quoted)
        return static_cast<const char *>(std::memchr(at, '"', size_t(end - at))) - bytes;
    // A bare stretch holds no comma; a settings value no CR or LF either, while a name may
    // hold a lone one.
    for (; at != end; ++at) {
        if (*at == ',' || (*at == '\r' && at + 1 != end && at[1] == '\n'))
            break;
    }
    return at - bytes;
}

void SettingsValues::keepBytes(const QByteArray &bytes, const std::shared_ptr<const void> &keeper) {
    _bytes.clear();
    _keeper.reset();
    if (_spanBytes == 0)
        return;
    // Bytes that own their memory are shared where the stretches are much of them; a copy of a
    // few stretches lets a large file's bytes go.
    const bool owned = keeper || const_cast<QByteArray &>(bytes).data_ptr().isMutable();
    if (owned && _spanBytes * 4 >= bytes.size()) {
        _bytes = bytes;
        _keeper = keeper;
        return;
    }
    copySpans(bytes);
}

void SettingsValues::copySpans(const QByteArray &from) {
    // Each stretch copied as the file holds its cell, between commas, so that the bytes around
    // it tell its end and quotes as the file's did.
    QByteArray copy;
    for (Records *records : {&_records, &_later}) {
        for (quint32 &record : *records) {
            if (record & textBit)
                continue;
            const qsizetype offset = offsetOf(record);
            const bool quoted = offset > 0 && from.constData()[offset - 1] == '"';
            const qsizetype quote = quoted ? 1 : 0;
            const qsizetype end = spanEndIn(from.constData(), from.size(), offset, quoted);
            const qsizetype at = copy.size() + 1 + quote;
            if (at + (end - offset) >= spansEndBefore) {
                // Past where a stretch may lie, as only a file of gigabytes gets.
                const QByteArrayView text(from.constData() + offset, end - offset);
                _texts.push_back(decodedCellText(text));
                record = textRecord(_texts.size() - 1);
                continue;
            }
            copy.append(',');
            copy.append(from.constData() + offset - quote, end - offset + 2 * quote);
            record = quint32(at);
        }
    }
    copy.append(',');
    copy.squeeze();
    _bytes = std::move(copy);
}

void SettingsValues::appendRecords(Records records, qsizetype spanBytes) {
    _spanBytes += spanBytes;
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
    _spanBytes = 0;
    _texts = {};
    _bytes.clear();
    _keeper.reset();
}
