// Any bytes read in two parts at once, split after each line end in turn: the result and every
// finding must be those of reading the bytes in one part.

#include "format/settings_layout.h"
#include "fuzz_support.h"
#include "support/reading_outcome.h"

#include <cstdint>
#include <vector>

namespace {

// Splits tried per input, spread over its line ends; each is a whole reading.
constexpr size_t maxSplits = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString whole = readingOutcome([&] { return readSettingsFile(bytes); });
    std::vector<qsizetype> lineEnds;
    for (qsizetype at = bytes.indexOf("\r\n"); at >= 0; at = bytes.indexOf("\r\n", at + 1))
        lineEnds.push_back(at);
    const size_t step = lineEnds.size() / maxSplits + 1;
    for (size_t at = 0; at < lineEnds.size(); at += step) {
        const qsizetype lineEnd = lineEnds[at];
        const QString inParts =
            readingOutcome([&] { return readSettingsFileInParts(bytes, lineEnd); });
        FUZZ_CHECK(inParts == whole, "split after byte %lld:\n%s\n--- one part:\n%s",
                   static_cast<long long>(lineEnd + 2), inParts.toUtf8().constData(),
                   whole.toUtf8().constData());
    }
    return 0;
}
