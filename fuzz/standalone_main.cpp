// Runs a fuzz target on each file named, without libFuzzer or sanitizers, and prints the best of
// a few runs in the form libFuzzer uses: timings from an optimised build, first-touch page
// faults of the first run left out.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        std::printf("Executed %s in %lld ms\n", argv[i],
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(best).count()));
    }
    return 0;
}
