#include "platform/large_pages.h"

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace {

constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;

} // namespace

void adviseLargePages(void *begin, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + largePage - 1) & ~(largePage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(largePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}

namespace largepages {

void *allocate(std::size_t bytes) {
#if defined(Q_OS_UNIX)
    // Untouched parts of the mapping take no memory, so a generous reservation costs nothing.
#if defined(MAP_NORESERVE)
    // Nor does it count against the system's commit limit until touched.
    constexpr int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
#else
    constexpr int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    adviseLargePages(block, bytes);
    return block;
#else
    return std::malloc(bytes);
#endif
}

void release(void *block, std::size_t bytes) {
#if defined(Q_OS_UNIX)
    munmap(block, bytes);
#else
    Q_UNUSED(bytes);
    std::free(block);
#endif
}

} // namespace largepages
