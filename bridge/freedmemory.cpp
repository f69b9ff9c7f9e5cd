#include "bridge/freedmemory.h"

#include <malloc.h>

namespace {
constexpr int kThresholdBytes = 128 * 1024;
}

void keepFreedMemoryReturnable()
{
    // Setting either value also turns off glibc's raising of them.
    mallopt(M_MMAP_THRESHOLD, kThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kThresholdBytes);
}

void returnFreedMemory()
{
    malloc_trim(0);
}
