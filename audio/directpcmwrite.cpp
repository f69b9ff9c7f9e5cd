#include "audio/directpcmwrite.h"

#include "audio/plainpcm.h"

#include <sox.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// libsox rounds to the nearest step by adding half a step, and clips a sample above the
// largest value that does not carry into the sign: for `bits`, above
// SOX_SAMPLE_MAX - 2^(31 - bits).

// Each encoder handles at most kPiece samples per call, so that its clip count fits in
// 32 bits and the loop stays in 32-bit lanes the compiler can vectorize.
constexpr std::size_t kPiece = std::size_t(1) << 20;

std::uint32_t encode8(const std::int32_t *s, std::size_t n, unsigned char *b)
{
    std::uint32_t clips = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool over = s[i] > 0x7f7fffff;
        clips += over;
        const std::uint32_t v = over ? 0x7fu : (std::uint32_t(s[i]) + 0x800000u) >> 24;
        b[i] = static_cast<unsigned char>(v ^ 0x80u);   // WAV's 8-bit samples are unsigned
    }
    return clips;
}

std::uint32_t encode16(const std::int32_t *s, std::size_t n, unsigned char *b)
{
    std::uint32_t clips = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool over = s[i] > 0x7fff7fff;
        clips += over;
        const std::uint16_t v = std::uint16_t(over ? 0x7fffu : (std::uint32_t(s[i]) + 0x8000u) >> 16);
        std::memcpy(b + 2 * i, &v, 2);   // little-endian machine
    }
    return clips;
}

// Stores four bytes for each three-byte sample; the next sample overwrites the fourth, and
// the buffer has one byte more than the samples for the last.
std::uint32_t encode24(const std::int32_t *s, std::size_t n, unsigned char *b)
{
    std::uint32_t clips = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool over = s[i] > 0x7fffff7f;
        clips += over;
        const std::uint32_t v = over ? 0x7fffffu : (std::uint32_t(s[i]) + 0x80u) >> 8;
        std::memcpy(b + 3 * i, &v, 4);
    }
    return clips;
}

// Stands in for the WAV handler's write: the samples, encoded, through libsox's stream
// (which a writer thread may have taken over).
std::size_t writeDirectly(sox_format_t *ft, const sox_sample_t *buf, std::size_t len)
{
    const unsigned width = ft->encoding.bits_per_sample / 8;
    // libsox goes on writing after a failed write: the first failure is kept, so that a
    // later write that succeeds does not hide a hole in the file.
    thread_local std::vector<unsigned char> bytes;
    if (bytes.size() < len * width + 1)
        bytes.resize(len * width + 1);
    ft->clips += encodePcmLittleEndian(buf, len, ft->encoding.bits_per_sample, bytes.data());
    auto *stream = static_cast<FILE *>(ft->fp);
    const std::size_t written = std::fwrite(bytes.data(), 1, len * width, stream);
    if (written != len * width) {
        ft->sox_errno = errno;
        std::snprintf(ft->sox_errstr, sizeof ft->sox_errstr, "%s", std::strerror(errno));
        std::clearerr(stream);
    }
    return written / width;
}

// Stands in for the WAV handler's close: nothing to add; the pad byte and the final
// header are the rewrap's.
int finishDirectly(sox_format_t *ft)
{
    ft->sox_errno = SOX_SUCCESS;
    return SOX_SUCCESS;
}

} // namespace

quint64 encodePcmLittleEndian(const std::int32_t *samples, std::size_t count, unsigned bitsPerSample,
                              unsigned char *bytes)
{
    if (bitsPerSample == 32) {
        std::memcpy(bytes, samples, count * 4);   // a little-endian machine
        return 0;
    }
    const unsigned width = bitsPerSample / 8;
    auto *encode = bitsPerSample == 8 ? encode8 : bitsPerSample == 16 ? encode16 : encode24;
    quint64 clips = 0;
    for (std::size_t done = 0; done < count; done += kPiece)
        clips += encode(samples + done, std::min(kPiece, count - done), bytes + done * width);
    return clips;
}

bool writePcmWavDirectly(sox_format_t *out)
{
    if (!out || !out->fp || out->mode != 'w' || !out->filetype || std::strcmp(out->filetype, "wavpcm") != 0)
        return false;
    if (!isPlainWavPcm(out->encoding) || out->signal.length != 0)
        return false;
    out->handler.write = writeDirectly;
    out->handler.stopwrite = finishDirectly;
    return true;
}
