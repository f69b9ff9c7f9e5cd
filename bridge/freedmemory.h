#pragma once

// The window holds the rows of up to a hundred thousand files and then lets them all go at
// once (Clear all). These keep the memory of such a list from staying with the process.

// Keeps the allocator's starting thresholds for the process's lifetime: blocks of 128 KiB
// and more are mapped on their own (and unmapped when freed), and any thread's heap gives
// back free memory above its top beyond 128 KiB. Left alone, glibc raises both thresholds
// each time a large block is freed (up to 32 and 64 MiB), after which a freed list stays
// resident. Call once, early in main.
void keepFreedMemoryReturnable();

// Hands the pages of freed memory back to the system now.
void returnFreedMemory();
