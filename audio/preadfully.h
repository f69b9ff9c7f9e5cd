#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads size bytes at offset, retrying after interruptions and short reads; stops early
// only at the end of the file (it may have shrunk since it was opened) or on a failure,
// whose errno is then left in *error (else 0). Returns the bytes read.
std::size_t preadFully(int fd, void *buffer, std::size_t size, off_t offset, int *error);
