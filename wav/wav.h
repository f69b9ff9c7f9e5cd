#pragma once

#include <QByteArray>
#include <QObject>

// Builds the canonical 44-byte RIFF/WAVE header: one 16-byte "fmt " chunk for integer
// PCM followed directly by the "data" chunk header.
class Wav : public QObject
{
    Q_OBJECT
public:
    explicit Wav(QObject *parent = nullptr);

    // The 44 header bytes for a payload of dataSize bytes. The RIFF size counts the pad
    // byte that follows an odd-sized payload; block align is channels times whole bytes
    // per sample (bits rounded up to a multiple of 8).
    QByteArray header(quint16 channels, quint32 sampleRate, quint16 bits, quint32 dataSize) const;

    static QByteArray toLE32(qint32 value);
    static QByteArray toLE16(qint16 value);
};

// The same header as a plain function, for callers that need no object.
QByteArray canonicalWavHeader(quint16 channels, quint32 sampleRate, quint16 bits, quint32 dataSize);

// Largest payload whose sizes still fit the header's 32-bit fields (RIFF size = payload + 36 + pad).
constexpr quint64 kMaxWavPayload = 0xFFFFFFFFull - 36 - 1;
