// The canonical header for arbitrary numbers: always 44 bytes, and read back by the chunk
// walker as the canonical layout with the same numbers and a consistent RIFF size.

#include "fuzzcheck.h"
#include "wav/riffchunks.h"
#include "wav/wav.h"

#include <QBuffer>
#include <QtEndian>

#include <cstring>

namespace {

template <typename T>
T take(const uint8_t *&data, size_t &size)
{
    T value = 0;
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto channels = take<quint16>(data, size);
    const auto rate = take<quint32>(data, size);
    const auto bits = take<quint16>(data, size);
    const auto dataSize = take<quint32>(data, size);

    Wav wav;
    const QByteArray header = wav.header(channels, rate, bits, dataSize);
    FUZZ_CHECK(header.size() == 44);
    FUZZ_CHECK(header == canonicalWavHeader(channels, rate, bits, dataSize));
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    FUZZ_CHECK(qFromLittleEndian<quint32>(h + 40) == dataSize);
    // Above the largest payload the 32-bit RIFF size cannot be right; callers refuse those.
    if (dataSize <= kMaxWavPayload)
        FUZZ_CHECK(qFromLittleEndian<quint32>(h + 4) == dataSize + 36 + (dataSize & 1));
    const quint16 align = qFromLittleEndian<quint16>(h + 32);
    FUZZ_CHECK(qFromLittleEndian<quint32>(h + 28) == quint32(align) * rate);
    if (quint32(channels) * ((bits + 7u) / 8u) <= 0xFFFF)
        FUZZ_CHECK(align == channels * ((bits + 7u) / 8u));

    // The walker, given the header and the payload it announces (cut at a few bytes),
    // finds the canonical layout and the same numbers.
    QByteArray file = header + QByteArray(int(qMin<quint32>(dataSize, 64)), '\0');
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const WavLayout layout = walkRiffChunks(buffer);
    FUZZ_CHECK(layout.ok && isCanonicalLayout(layout));
    FUZZ_CHECK(layout.channels == channels && layout.sampleRate == rate && layout.bitsPerSample == bits);
    FUZZ_CHECK(layout.declaredDataSize == dataSize);
    FUZZ_CHECK(layout.dataSize == qint64(qMin<quint32>(dataSize, 64)));
    return 0;
}
