/*
 * Locates the "fmt " and "data" chunks of a RIFF/WAVE file by stepping from chunk header to chunk
 * header, starting at offset 12. walkRiffChunks does every read through readAt, so a failed seek
 * or a short read becomes an empty array and then a user-facing error through failed. readFormat
 * decodes the first "fmt " body, including the extensible sub-format's tag and valid bits. The
 * walk records where the samples start and how many of the declared bytes the file really holds.
 * isCanonicalLayout then tests the result for the fixed 44-byte layout.
 */
#include "wav/riffchunks.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// This format tag means the real tag sits inside the sub-format GUID.
constexpr quint16 kFormatExtensible = 0xFFFE;

// Reads exactly n bytes at offset, or returns an empty array.
QByteArray readAt(QIODevice &device, qint64 offset, qint64 n)
{
    if (!device.seek(offset))
        return {};
    const QByteArray bytes = device.read(n);
    // A read that stops at the end of the file counts as a failure, just like a failed seek.
    return bytes.size() == n ? bytes : QByteArray();
}

WavLayout failed(const QString &error)
{
    WavLayout layout;
    layout.error = error;
    return layout;
}

// Fills the format fields from a "fmt " chunk body of at least 16 bytes.
void readFormat(const QByteArray &body, WavLayout *layout)
{
    const auto *p = reinterpret_cast<const uchar *>(body.constData());
    layout->formatTag = qFromLittleEndian<quint16>(p);
    layout->channels = qFromLittleEndian<quint16>(p + 2);
    layout->sampleRate = qFromLittleEndian<quint32>(p + 4);
    // Offset 8, the byte rate, is skipped; block align is read at 12.
    layout->blockAlign = qFromLittleEndian<quint16>(p + 12);
    layout->bitsPerSample = qFromLittleEndian<quint16>(p + 14);
    // The default is the container size; only an extensible chunk can narrow it.
    layout->validBits = layout->bitsPerSample;
    // WAVE_FORMAT_EXTENSIBLE: the real format tag opens the sub-format GUID at offset 24,
    // after cbSize (16), valid bits (18) and the channel mask (20).
    if (layout->formatTag == kFormatExtensible && body.size() >= 26) {
        layout->formatTag = qFromLittleEndian<quint16>(p + 24);
        const quint16 valid = qFromLittleEndian<quint16>(p + 18);
        // Valid bits are accepted only in the range 1 to the container size. For example, 24 valid
        // bits in a 32-bit container are kept, while 0 or 40 leave validBits at 32.
        if (valid > 0 && valid <= layout->bitsPerSample)
            layout->validBits = valid;
    }
}

} // namespace

WavLayout walkRiffChunks(QIODevice &device, bool fmtMayFollowData)
{
    const qint64 fileSize = device.size();
    const QByteArray riff = readAt(device, 0, 12);
    if (riff.isEmpty())
        return failed(QStringLiteral("the file is too short for a RIFF header"));
    if (!riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return failed(QStringLiteral("the file is not a RIFF/WAVE file"));

    WavLayout layout;
    qint64 pos = 12;
    // The loop needs a full 8-byte chunk header; trailing bytes fewer than that end the walk.
    while (pos + 8 <= fileSize) {
        const QByteArray chunk = readAt(device, pos, 8);
        if (chunk.isEmpty())
            return failed(QStringLiteral("cannot read the chunk header at offset %1").arg(pos));
        const QByteArray id = chunk.left(4);
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 body = pos + 8;

        // Only the first "fmt " chunk counts; a later one is stepped over like any other chunk.
        if (id == "fmt " && layout.fmtOffset < 0) {
            if (size < 16)
                return failed(QStringLiteral("the \"fmt \" chunk is only %1 bytes long").arg(size));
            // At most 40 bytes are read, enough for the extensible fields. A chunk declaring more
            // than the file holds fails here as cut short.
            const QByteArray fmt = readAt(device, body, qMin<qint64>(size, 40));
            if (fmt.isEmpty())
                return failed(QStringLiteral("the \"fmt \" chunk is cut short"));
            readFormat(fmt, &layout);
            layout.fmtOffset = pos;
            layout.fmtSize = size;
        } else if (id == "data" && layout.dataOffset < 0) {
            if (layout.fmtOffset < 0 && !fmtMayFollowData)
                return failed(QStringLiteral("the \"data\" chunk comes before any \"fmt \" chunk"));
            layout.dataOffset = body;
            layout.declaredDataSize = size;
            // For example, a declared 1000 with only 600 bytes after the body gives dataSize 600.
            // The lower bound never bites, because pos + 8 <= fileSize.
            layout.dataSize = qBound<qint64>(0, fileSize - body, size);
        }
        // The walk stops as soon as both chunks are found. With fmtMayFollowData, a "data" chunk
        // found first keeps the walk going past the samples.
        if (layout.fmtOffset >= 0 && layout.dataOffset >= 0) {
            layout.ok = true;
            return layout;
        }
        // Each chunk is followed by a pad byte when its size is odd.
        pos = body + qint64(size) + (size & 1);
    }
    // The loop ends only when the headers run out before both chunks are found.
    return failed(layout.fmtOffset < 0 ? QStringLiteral("the file has no \"fmt \" chunk")
                                       : QStringLiteral("the file has no \"data\" chunk"));
}

bool isCanonicalLayout(const WavLayout &layout)
{
    // 12 + 8 + 16 puts the "data" tag at 36, and its 8-byte header ends at 44.
    return layout.ok && layout.fmtOffset == 12 && layout.fmtSize == 16 && layout.formatTag == 1
        && layout.dataOffset == 44;
}
