/*
 * Reads a WAV header at the fixed offsets of the 44-byte layout, using little-endian field reads.
 * It checks the header's format fields against the target and its declared sizes against the
 * file's real size.
 */
#include "core/completeoutput.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int kHeaderSize = 44;

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData()) + at);
}

quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(b.constData()) + at);
}

} // namespace

bool isCompleteOutput(const QByteArray &head, qint64 fileSize, const ConvertParams &target)
{
    // The RIFF size field is 32 bits, so it cannot describe a larger file. The length checks also
    // keep the fixed-offset reads inside head.
    if (head.size() < kHeaderSize || fileSize < kHeaderSize || fileSize - 8 > 0xFFFFFFFFLL)
        return false;
    if (head.mid(0, 4) != "RIFF" || head.mid(8, 4) != "WAVE" || head.mid(12, 4) != "fmt "
        || head.mid(36, 4) != "data")
        return false;
    const quint16 channels = u16(head, 22);
    const quint32 rate = u32(head, 24);
    const quint16 bits = u16(head, 34);
    const quint16 blockAlign = u16(head, 32);
    if (u32(head, 16) != 16 || u16(head, 20) != 1 || channels == 0 || bits % 8 != 0
        || blockAlign != channels * (bits / 8) || u32(head, 28) != rate * blockAlign)
        return false;
    if (channels != target.channels || rate != target.sampleRate || bits != target.bitsPerSample)
        return false;
    // An odd-sized data chunk is followed by one pad byte, which the RIFF size counts.
    const quint64 dataSize = u32(head, 40);
    // For example, a 1000-byte file needs a RIFF size of 992 and a data size of 956. A data size
    // of 955 plus its pad byte also fits, but only if 955 is a multiple of blockAlign.
    return u32(head, 4) == quint64(fileSize - 8)
           && dataSize + (dataSize & 1) == quint64(fileSize - kHeaderSize)
           && dataSize % blockAlign == 0;
}

bool isCompleteOutputFile(const QString &path, const ConvertParams &target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return isCompleteOutput(file.read(kHeaderSize), file.size(), target);
}
