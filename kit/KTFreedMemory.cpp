#include "KTFreedMemory.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator serves the program in the sanitized build; its interface header does
// not come with every compiler.
extern "C" void __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

void KTFreedMemory::giveBackAsFreed() {
#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
    // Fixed thresholds also stop the allocator from raising them. A player's frame (1280 x 720
    // at 4 bytes a pixel) still comes from a heap, where it is used again for the next frame.
    mallopt(M_MMAP_THRESHOLD, BlockBytes);
    mallopt(M_TRIM_THRESHOLD, BlockBytes);
#endif
}

void KTFreedMemory::giveBack() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed blocks back for a while to catch late uses; what it gives back
    // includes them, so the sanitized build returns what the program returns.
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}
