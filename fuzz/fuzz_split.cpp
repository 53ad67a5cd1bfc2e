// Any bytes read in two parts at once, split after each line end in turn: the result and every
// finding must be those of reading the bytes in one part.

#include "format/settings_layout.h"
#include "fuzz_support.h"
#include "support/reading_outcome.h"

#include <cstdint>

namespace {

// Splits tried per input; each is a whole reading.
constexpr int maxSplits = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString whole = readingOutcome([&] { return readSettingsFile(bytes); });
    int splits = 0;
    for (qsizetype lineEnd = bytes.indexOf("\r\n"); lineEnd >= 0 && splits < maxSplits;
         lineEnd = bytes.indexOf("\r\n", lineEnd + 1), ++splits) {
        const QString inParts =
            readingOutcome([&] { return readSettingsFileInParts(bytes, lineEnd); });
        FUZZ_CHECK(inParts == whole, "split after byte %lld:\n%s\n--- one part:\n%s",
                   static_cast<long long>(lineEnd + 2), inParts.toUtf8().constData(),
                   whole.toUtf8().constData());
    }
    return 0;
}
