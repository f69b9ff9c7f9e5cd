/*
 * Builds the 44-byte canonical PCM WAV header as little-endian bytes. Wav::header only forwards to
 * the free function canonicalWavHeader. That function derives block align, byte rate and RIFF
 * size, then appends each field in order through the static helpers toLE32 and toLE16.
 */
#include "wav/wav.h"

#include <QtEndian>

Wav::Wav(QObject *parent)
    : QObject(parent)
{
}

QByteArray Wav::header(quint16 channels, quint32 sampleRate, quint16 bits, quint32 dataSize) const
{
    return canonicalWavHeader(channels, sampleRate, bits, dataSize);
}

QByteArray Wav::toLE32(qint32 value)
{
    // Left uninitialized because qToLittleEndian writes all four bytes.
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

QByteArray Wav::toLE16(qint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

QByteArray canonicalWavHeader(quint16 channels, quint32 sampleRate, quint16 bits, quint32 dataSize)
{
    // WAV counts whole bytes per sample: 12 bits take 2 bytes, 4 bits take 1.
    const quint16 blockAlign = quint16(channels * ((quint32(bits) + 7) / 8));
    // For 2 channels of 16 bits at 44100 Hz, block align is 2 × 2 = 4 and byte rate is 176400.
    const quint32 byteRate = quint32(blockAlign) * sampleRate;
    // The RIFF size counts the zero pad byte that follows an odd-sized data chunk.
    const quint32 riffSize = dataSize + 36 + (dataSize & 1);

    QByteArray h;
    h.reserve(44);
    h += "RIFF";
    h += Wav::toLE32(qint32(riffSize));
    h += "WAVE";
    h += "fmt ";
    h += Wav::toLE32(16);
    h += Wav::toLE16(1);
    h += Wav::toLE16(qint16(channels));
    h += Wav::toLE32(qint32(sampleRate));
    h += Wav::toLE32(qint32(byteRate));
    h += Wav::toLE16(qint16(blockAlign));
    h += Wav::toLE16(qint16(bits));
    h += "data";
    h += Wav::toLE32(qint32(dataSize));
    return h;
}
