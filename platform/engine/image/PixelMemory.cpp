#include <new>

#include "engine/image/Image.h"

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ENGINE_OWN_PIXEL_MAPPINGS 1
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace engine {

#if defined(ENGINE_OWN_PIXEL_MAPPINGS)
namespace {

// From this size on a buffer is mapped on its own (a 512 x 512 picture and up).
constexpr size_t kOwnMappingBytes = size_t(1) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

size_t mappedLength(size_t bytes) {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocatePixelBytes(size_t bytes) {
    if (bytes < kOwnMappingBytes) {
        return ::operator new(bytes);
    }
    // One huge page more than needed, so the buffer can start on a huge page; the slack on
    // either side goes back at once.
    const size_t length = mappedLength(bytes);
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const uintptr_t from = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (from + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = from + length + kHugePage;
    if (start > from) {
        munmap(raw, start - from);
    }
    if (end > start + length) {
        munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    }
    // Only the whole huge pages: the tail keeps small pages, so nothing is held beyond the
    // buffer. Where the system gives no huge pages this asks for nothing.
    const size_t whole = length / kHugePage * kHugePage;
    if (whole > 0) {
        madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
    }
    return reinterpret_cast<void*>(start);
}

void releasePixelBytes(void* pointer, size_t bytes) noexcept {
    if (pointer == nullptr) {
        return;
    }
    if (bytes < kOwnMappingBytes) {
        ::operator delete(pointer);
        return;
    }
    munmap(pointer, mappedLength(bytes));
}

#else

// Sanitizer builds and other systems: the ordinary heap, which the sanitizers watch.
void* allocatePixelBytes(size_t bytes) {
    return ::operator new(bytes);
}

void releasePixelBytes(void* pointer, size_t) noexcept {
    ::operator delete(pointer);
}

#endif

}  // namespace engine
