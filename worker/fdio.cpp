/*
 * Loops on write until every byte is out, retrying after EINTR; any other zero or negative return
 * gives false.
 */
#include "worker/fdio.h"

#include <cerrno>
#include <unistd.h>

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}
