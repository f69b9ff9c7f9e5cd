/*
 * Zeroes errno before each read of an open input, then calls the format's own reader, looked up
 * again from the handle's file type.
 */
#include "audio/readerrors.h"

#include <sox.h>

#include <cerrno>

namespace {

// The format's own reader, found again from the handle's file type.
sox_format_handler_read ownReader(const sox_format_t *ft)
{
    const sox_format_handler_t *handler = ft->filetype ? sox_find_format(ft->filetype, sox_false) : nullptr;
    return handler ? handler->read : nullptr;
}

size_t readWithClearErrno(sox_format_t *ft, sox_sample_t *buf, size_t len)
{
    const sox_format_handler_read read = ownReader(ft);
    if (!read)
        return 0;
    errno = 0;
    return read(ft, buf, len);
}

} // namespace

bool startReadsWithClearErrno(sox_format_t *in)
{
    // A second call fails, because handler.read is then readWithClearErrno and no longer the
    // format's own reader.
    if (!in || !in->handler.read || ownReader(in) != in->handler.read)
        return false;
    in->handler.read = readWithClearErrno;
    return true;
}
