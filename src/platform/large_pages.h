#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Memory for arrays of many megabytes. Each first touch of a small page costs the kernel a
// fault, which for a large file's rows takes longer than reading them; large blocks are mapped
// on their own and asked to be backed by large pages where the system offers them.

// Asks for large pages behind the block's whole large-page-aligned part; a hint only, and
// nothing where the system has no such advice.
void adviseLargePages(void *begin, std::size_t bytes);

// Gives the system back the memory that finished work has freed but the heap keeps for reuse.
// After a file is read or written, its bytes and the work's tables would otherwise stay resident
// for as long as the editor runs: the heap keeps large freed blocks once it has seen a few.
void returnFreedMemory();
// The opposite, for work that reads many files one after another on several threads: the heap
// keeps what each file's reading freed for the next instead of handing it back, which would
// fault it in again and make every thread wait on the others' unmapping.
void keepFreedMemoryForReuse();

namespace largepages {
// Blocks of at least this size are mapped on their own. Smaller ones come from the heap, which
// hands freed memory out again without new faults; a large file's rows are far larger.
constexpr std::size_t threshold = std::size_t(16) << 20;
void *allocate(std::size_t bytes);
void release(void *block, std::size_t bytes);
} // namespace largepages

// A std allocator whose large blocks come from largepages; small ones from the heap.
template <typename T> struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U> &) noexcept {}

    T *allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        void *block = bytes >= largepages::threshold ? largepages::allocate(bytes)
                                                     : std::malloc(bytes ? bytes : 1);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= largepages::threshold)
            largepages::release(block, bytes);
        else
            std::free(block);
    }

    template <typename U>
    friend bool operator==(const LargePageAllocator &, const LargePageAllocator<U> &) {
        return true;
    }
    template <typename U>
    friend bool operator!=(const LargePageAllocator &, const LargePageAllocator<U> &) {
        return false;
    }
};
