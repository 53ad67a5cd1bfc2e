// Any bytes to the recovery journal's reader, once as they are and once as the payload of a
// journal whose header and checksum are right, so that the payload's own checks are reached. What
// it reads must write back to the same bytes and read again to the same content.

#include "fuzz_support.h"
#include "journal/recovery_journal.h"

#include <QDataStream>
#include <QIODevice>

#include <cstdint>

namespace {

// The journal's framing: magic, version, the payload's size, the payload, its checksum.
QByteArray framed(const QByteArray &payload) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_2);
    out << quint32(0x54424A4E) << quint32(1) << quint64(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
    out << quint64(contentHash(payload));
    return bytes;
}

void check(const QByteArray &bytes) {
    const std::optional<JournalContent> content = decodeJournal(bytes);
    if (!content)
        return;
    const QByteArray again = encodeJournal(*content);
    FUZZ_CHECK(again == bytes, "written back as %lld bytes, read from %lld",
               static_cast<long long>(again.size()), static_cast<long long>(bytes.size()));
    const std::optional<JournalContent> reread = decodeJournal(again);
    FUZZ_CHECK(reread && *reread == *content, "read again to other content");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes);
    check(framed(bytes));
    return 0;
}
