/*
 * Reads PCM and float WAV data itself and hands it to libsox as a read-only sox_format_t.
 * openPcmWavInput takes the layout from walkRiffChunks and keeps it only if readable accepts it.
 * It then fills a zeroed handle and hangs a Reader on its priv field; the Reader holds the
 * descriptor and the data chunk's byte range. libsox calls readSamples through handler.read, and
 * closePcmWavInput frees the Reader, then the handle.
 */
#include "audio/pcmwavinput.h"

#include "audio/preadfully.h"

#include "wav/riffchunks.h"

#include <QFile>

#include <sox.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
const char kFileType[] = "wav";

struct Reader
{
    int fd = -1;
    WavLayout layout;
    qint64 next = 0;          // offset of the next sample byte
    qint64 end = 0;           // one past the last sample byte in the file
    std::vector<unsigned char> bytes;
    QByteArray filename;

    ~Reader()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Bytes of each sample's container: the block of one frame shared by its channels.
unsigned containerBytes(const WavLayout &l)
{
    // Zero when block align does not split evenly among the channels, and readable rejects that.
    // For example, blockAlign 8 with 2 channels gives 4-byte containers.
    return l.channels > 0 && l.blockAlign % l.channels == 0 ? l.blockAlign / l.channels : 0;
}

Reader *readerOf(sox_format_t *ft)
{
    return static_cast<Reader *>(ft->priv);
}

// Rounds to the nearest 32-bit sample and clips, as libsox converts float samples.
sox_sample_t fromFloat(double x)
{
    const double scaled = x * 2147483648.0;
    // The negated test also catches NaN, which gives 0. For example, 1.0 scales to 2147483648,
    // which is at least 2147483647.5, so it clips to SOX_SAMPLE_MAX.
    if (!(scaled > -2147483648.5))
        return std::isnan(scaled) ? 0 : SOX_SAMPLE_MIN;
    if (scaled >= 2147483647.5)
        return SOX_SAMPLE_MAX;
    return sox_sample_t(std::lround(scaled));
}

// Little-endian containers of 1 to 4 bytes, left-justified into 32 bits; the bits below
// the valid ones are padding and are cleared.
void decodeIntegers(const unsigned char *b, std::size_t n, unsigned width, unsigned validBits,
                    sox_sample_t *out)
{
    // Keeps the top validBits bits. For example, validBits 20 makes the shift 12, so the mask is
    // 0xfffff000.
    const std::uint32_t keep = validBits >= 32 ? 0xffffffffu : ~((std::uint32_t(1) << (32 - validBits)) - 1);
    for (std::size_t i = 0; i < n; ++i, b += width) {
        std::uint32_t v = 0;
        for (unsigned k = 0; k < width; ++k)
            v |= std::uint32_t(b[k]) << (8 * (4 - width + k));
        if (width == 1)
            v ^= 0x80000000u;   // 8-bit WAV samples are unsigned
        out[i] = sox_sample_t(v & keep);
    }
}

void decodeFloats(const unsigned char *b, std::size_t n, unsigned width, sox_sample_t *out)
{
    for (std::size_t i = 0; i < n; ++i, b += width) {
        if (width == 4) {
            float f;
            std::memcpy(&f, b, 4);
            out[i] = fromFloat(f);
        } else {
            double d;
            std::memcpy(&d, b, 8);
            out[i] = fromFloat(d);
        }
    }
}

size_t readSamples(sox_format_t *ft, sox_sample_t *buf, size_t len)
{
    Reader *r = readerOf(ft);
    const unsigned width = containerBytes(r->layout);
    len -= len % ft->signal.channels;
    // Capped at the data chunk's end, so chunks that follow it are never decoded as audio.
    const qint64 wanted = qMin<qint64>(qint64(len) * width, r->end - r->next);
    if (wanted <= 0)
        return 0;
    if (r->bytes.size() < std::size_t(wanted))
        r->bytes.resize(std::size_t(wanted));
    int error = 0;
    const qint64 got = qint64(preadFully(r->fd, r->bytes.data(), std::size_t(wanted), off_t(r->next), &error));
    // The error is recorded on the handle, and the bytes read before it are still decoded.
    if (error != 0) {
        ft->sox_errno = error;
        std::snprintf(ft->sox_errstr, sizeof ft->sox_errstr, "%s", std::strerror(error));
    }
    r->next += got;
    std::size_t samples = std::size_t(got / width);
    // A short final read drops partial samples and frames, so the count stays a multiple of
    // channels.
    samples -= samples % ft->signal.channels;
    if (r->layout.formatTag == kFloat)
        decodeFloats(r->bytes.data(), samples, width, buf);
    else
        decodeIntegers(r->bytes.data(), samples, width, r->layout.validBits, buf);
    return samples;
}

bool readable(const WavLayout &l)
{
    if (!l.ok || l.channels == 0 || l.sampleRate == 0)
        return false;
    const unsigned width = containerBytes(l);
    // Integer PCM allows 1 to 4 bytes per container, with both bit counts fitting in it. For
    // example, 4-byte containers accept validBits 24.
    if (l.formatTag == kPcm)
        return width >= 1 && width <= 4 && l.validBits >= 1 && l.bitsPerSample <= width * 8
            && l.validBits <= width * 8;
    return l.formatTag == kFloat && l.bitsPerSample == width * 8 && (width == 4 || width == 8);
}

} // namespace

bool isPaddedPcmWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const WavLayout l = walkRiffChunks(file);
    // Only integer PCM whose valid bits fall short of the container counts: 24 bits in 4 bytes
    // does, 16 in 2 does not.
    return readable(l) && l.formatTag == kPcm && l.validBits != containerBytes(l) * 8;
}

sox_format_t *openPcmWavInput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto reader = std::make_unique<Reader>();
    reader->layout = walkRiffChunks(file, true);
    if (!readable(reader->layout))
        return nullptr;
    reader->filename = QFile::encodeName(path);
    // The file is reopened as a raw descriptor for pread, and O_CLOEXEC keeps it out of child
    // processes.
    reader->fd = ::open(reader->filename.constData(), O_RDONLY | O_CLOEXEC);
    if (reader->fd < 0)
        return nullptr;
    const WavLayout &l = reader->layout;
    reader->next = l.dataOffset;
    reader->end = l.dataOffset + l.dataSize;

    auto *ft = static_cast<sox_format_t *>(std::calloc(1, sizeof(sox_format_t)));
    if (!ft)
        return nullptr;
    const unsigned width = containerBytes(l);
    ft->filename = reader->filename.data();
    ft->filetype = const_cast<char *>(kFileType);
    ft->mode = 'r';
    ft->signal.rate = l.sampleRate;
    ft->signal.channels = l.channels;
    sox_init_encodinginfo(&ft->encoding);
    if (l.formatTag == kFloat) {
        ft->encoding.encoding = SOX_ENCODING_FLOAT;
        ft->signal.precision = sox_precision(SOX_ENCODING_FLOAT, l.bitsPerSample);
    } else {
        ft->encoding.encoding = width == 1 ? SOX_ENCODING_UNSIGNED : SOX_ENCODING_SIGN2;
        ft->signal.precision = l.validBits;
    }
    ft->encoding.bits_per_sample = width * 8;
    // The length the header declares (the file may hold less); none when the recorder
    // left the size unfilled.
    if (l.declaredDataSize != 0xFFFFFFFFu)
        ft->signal.length = sox_uint64_t(l.declaredDataSize / (width * l.channels)) * l.channels;
    ft->handler.read = readSamples;
    ft->priv = reader.release();
    return ft;
}

void closePcmWavInput(sox_format_t *handle)
{
    if (!handle)
        return;
    // The Reader's destructor closes the descriptor, and the calloc'd handle goes to free.
    delete readerOf(handle);
    std::free(handle);
}

AudioFormat pcmWavAudioFormat(const sox_format_t *h)
{
    AudioFormat f;
    f.sampleRate = h->signal.rate;
    f.channels = h->signal.channels;
    f.bitsPerSample = h->signal.precision;
    f.encoding = QString::fromLatin1(sox_get_encodings_info()[h->encoding.encoding].desc);
    f.fileType = QStringLiteral("wav");
    f.lengthSamples = h->signal.length;
    if (f.lengthSamples > 0)
        f.durationSeconds = double(f.lengthSamples) / f.channels / f.sampleRate;
    return f;
}
