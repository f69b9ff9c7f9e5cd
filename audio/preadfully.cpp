/*
 * Loops pread until all requested bytes arrive, the file ends or a read fails, without moving the
 * descriptor's own offset.
 */
#include "audio/preadfully.h"

#include <cerrno>
#include <unistd.h>

std::size_t preadFully(int fd, void *buffer, std::size_t size, off_t offset, int *error)
{
    *error = 0;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, static_cast<char *>(buffer) + got, size - got, offset + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            break;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return got;
}
