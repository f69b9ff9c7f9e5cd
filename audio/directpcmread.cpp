#include "audio/directpcmread.h"

#include "audio/plainpcm.h"
#include "audio/preadfully.h"

#include "wav/riffchunks.h"

#include <sox.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The decoders, one per width, each a loop the compiler can vectorize.
void decode8(const unsigned char *b, std::size_t n, std::int32_t *out)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::int32_t(std::uint32_t(b[i] ^ 0x80u) << 24);
}

void decode16(const unsigned char *b, std::size_t n, std::int32_t *out)
{
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t v;
        std::memcpy(&v, b + 2 * i, 2);
        out[i] = std::int32_t(std::uint32_t(v) << 16);
    }
}

// Loads four bytes for each three-byte sample and drops the fourth with the shift; the
// buffer holds one byte more than the samples for the last load.
void decode24(const unsigned char *b, std::size_t n, std::int32_t *out)
{
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, b + 3 * i, 4);
        out[i] = std::int32_t(v << 8);
    }
}

void decode32(const unsigned char *b, std::size_t n, std::int32_t *out)
{
    std::memcpy(out, b, n * 4);   // little-endian samples on a little-endian machine
}

// Stands in for the WAV handler's read: the next `len` samples, from the offset kept in
// tell_off (set by readPcmWavDirectly, advanced by each read).
std::size_t readDirectly(sox_format_t *ft, sox_sample_t *buf, std::size_t len)
{
    const unsigned width = ft->encoding.bits_per_sample / 8;
    const unsigned channels = ft->signal.channels;
    ft->sox_errno = SOX_SUCCESS;
    // sox_read already keeps len within the declared length; whole frames only.
    len -= len % channels;
    thread_local std::vector<unsigned char> bytes;
    if (bytes.size() < len * width + 1)
        bytes.resize(len * width + 1);
    const int fd = fileno(static_cast<FILE *>(ft->fp));
    // A file that shrank since it was opened ends the reading there, as libsox's does.
    int error = 0;
    const std::size_t got = preadFully(fd, bytes.data(), len * width, off_t(ft->tell_off), &error);
    if (error != 0) {
        ft->sox_errno = error;
        std::snprintf(ft->sox_errstr, sizeof ft->sox_errstr, "%s", std::strerror(error));
    }
    ft->tell_off += got;
    std::size_t samples = got / width;
    samples -= samples % channels;
    decodePcmLittleEndian(bytes.data(), samples,
                          ft->encoding.bits_per_sample, ft->encoding.encoding == SOX_ENCODING_UNSIGNED,
                          buf);
    return samples;
}

} // namespace

void decodePcmLittleEndian(const unsigned char *bytes, std::size_t count, unsigned bitsPerSample,
                           bool isUnsigned, std::int32_t *samples)
{
    switch (bitsPerSample) {
    case 8:
        if (isUnsigned)
            decode8(bytes, count, samples);
        break;
    case 16: decode16(bytes, count, samples); break;
    case 24: decode24(bytes, count, samples); break;
    case 32: decode32(bytes, count, samples); break;
    default: break;
    }
}

bool readPcmWavDirectly(sox_format_t *in, const WavLayout &layout)
{
    if (!in || !in->fp || !in->filetype || std::strcmp(in->filetype, "wav") != 0)
        return false;
    if (!isPlainWavPcm(in->encoding))
        return false;
    if (in->signal.channels == 0 || in->signal.length == SOX_UNSPEC || in->signal.length == SOX_IGNORE_LENGTH)
        return false;
    // libsox's reader stopped its stream at the first sample byte; our own walk over the
    // chunks must agree on where that is and on what the samples are.
    auto *stream = static_cast<FILE *>(in->fp);
    const off_t start = ftello(stream);
    constexpr quint16 kPcm = 1;
    if (!layout.ok || layout.formatTag != kPcm || layout.channels != in->signal.channels
        || layout.bitsPerSample != in->encoding.bits_per_sample || layout.dataOffset != start)
        return false;
    // Only when the file holds every declared sample: otherwise libsox's reader, with its
    // own handling of a short file, stays in charge.
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const double end = double(start) + double(in->signal.length) * (in->encoding.bits_per_sample / 8);
    if (end > double(st.st_size))
        return false;
    // From here on tell_off is the offset of the next sample byte, which only
    // readDirectly uses and advances.
    in->tell_off = sox_uint64_t(start);
    in->handler.read = readDirectly;
    return true;
}
