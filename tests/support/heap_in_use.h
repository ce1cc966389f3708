#pragma once

// The bytes the program holds on its heap now, every thread's together: under the address
// sanitizer its allocator's own count (the C library's figures read nothing there), otherwise
// the C library's.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKOR_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELKOR_HEAP_FROM_SANITIZER 1
#endif

#ifdef VELKOR_HEAP_FROM_SANITIZER
// The sanitizer's run time has it; g++ carries no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace TestSupport {

inline size_t HeapInUse()
{
#ifdef VELKOR_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;   // small blocks in use and mapped ones
#endif
}

} // namespace TestSupport
