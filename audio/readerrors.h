#pragma once

struct sox_format_t;

// libsox's readers record a failure with the thread's current errno as its code, also
// where nothing failed: some reach the end of a whole, valid file through a read that
// comes back short, and then note "premature EOF" with whatever errno an unrelated call
// left behind (the VOC reader does so at the end of every file). Makes each read of the
// open input start with errno cleared, as in a fresh sox process, so that only a real
// failure of the read leaves a code. Returns whether it could: the format's own reader
// must be the one in place.
bool startReadsWithClearErrno(sox_format_t *in);
