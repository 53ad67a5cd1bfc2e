#include "platform/large_pages.h"

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

namespace {

constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;

} // namespace

void adviseLargePages(void *begin, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // The large-page-aligned part: from the first aligned address on, whole large pages only.
    auto *block = static_cast<char *>(begin);
    const std::uintptr_t misaligned = reinterpret_cast<std::uintptr_t>(block) & (largePage - 1);
    const std::size_t skipped = misaligned ? largePage - misaligned : 0;
    if (bytes <= skipped)
        return;
    const std::size_t aligned = (bytes - skipped) & ~std::size_t(largePage - 1);
    if (aligned > 0)
        madvise(block + skipped, aligned, MADV_HUGEPAGE);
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
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // The block starts on a large page, or its first megabytes, which are touched first and
    // may be all a file needs, would be small pages, each faulted in on its own.
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t length = (bytes + page - 1) / page * page;
    void *mapped = mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t misaligned = reinterpret_cast<std::uintptr_t>(mapped) & (largePage - 1);
    const std::size_t head = misaligned ? largePage - misaligned : 0;
    char *const start = static_cast<char *>(mapped) + head;
    if (head > 0)
        munmap(mapped, head);
    munmap(start + length, largePage - head);
    adviseLargePages(start, bytes);
    return start;
#else
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
#endif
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

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks below the large pages' threshold from the heap, and the heap never trimmed below
    // what a few files' readings use.
    mallopt(M_MMAP_THRESHOLD, int(largepages::threshold));
    mallopt(M_TRIM_THRESHOLD, int(largepages::threshold) * 16);
#endif
}
