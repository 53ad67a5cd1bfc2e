// Runs a fuzz target on each file named, without libFuzzer or sanitizers, and prints the best of
// a few runs in the form libFuzzer uses: timings from an optimised build, first-touch page
// faults of the first run left out. It prints the peak memory too, above what the process held
// before the file's first run: a process's peak only rises, so the figure is the file's own only
// while it is the largest so far, and fuzz/run gives one file a run.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// The process's peak resident size in bytes; Linux counts ru_maxrss in KiB, macOS in bytes.
long long peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
    return static_cast<long long>(usage.ru_maxrss);
#else
    return static_cast<long long>(usage.ru_maxrss) * 1024;
#endif
}

} // namespace

int main(int argc, char **argv) {
    // An empty input first, so that what the target makes once (tables, translations) is in
    // the baseline and not charged to the first file.
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary | std::ios::ate);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        // Read in one block of the file's size: a vector grown as it reads would leave freed
        // room above the baseline that the target's first allocations then hide in.
        std::vector<uint8_t> bytes(size_t(file.tellg()));
        file.seekg(0);
        if (!file.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()))) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        // The file's bytes are in the baseline: the figure is what reading them costs.
        const long long baseline = peakResidentBytes();
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        const long long peak = peakResidentBytes();
        std::printf("Executed %s in %lld ms\n", argv[i],
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(best).count()));
        std::printf("Peak memory of %s: %lld bytes above a baseline of %lld bytes, input %zu "
                    "bytes\n",
                    argv[i], peak - baseline, baseline, bytes.size());
    }
    return 0;
}
