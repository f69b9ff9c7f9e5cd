#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

// What a walk over a RIFF/WAVE file's chunks found.
struct WavLayout
{
    bool ok = false;           // a "fmt " chunk and a "data" chunk were found
    QString error;             // why not, in words for the user, when !ok

    // From the "fmt " chunk. For WAVE_FORMAT_EXTENSIBLE, formatTag is the sub-format's tag.
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;   // bits of each sample's container
    quint16 validBits = 0;       // bits that carry the sample: WAVE_FORMAT_EXTENSIBLE's
                                 // valid bits, else bitsPerSample
    quint16 blockAlign = 0;
    qint64 fmtOffset = -1;     // offset of the "fmt " chunk's tag
    quint32 fmtSize = 0;       // the "fmt " chunk's declared size

    qint64 dataOffset = -1;    // offset of the first sample byte (tag offset + 8)
    qint64 dataSize = 0;       // declared size, clamped to what the file holds
    quint32 declaredDataSize = 0;
};

// Walks the chunks of a RIFF/WAVE file from offset 12 (each chunk's size plus its pad
// byte) until the "data" chunk. Reads only chunk headers and the "fmt " chunk; the
// device must be open and seekable. Never searches for the bytes "data" elsewhere.
// A "data" chunk before any "fmt " chunk is an error, unless fmtMayFollowData: then the
// walk goes on past the data for the "fmt " chunk, as some recorders write it last.
WavLayout walkRiffChunks(QIODevice &device, bool fmtMayFollowData = false);

// True when the layout is the canonical one: "fmt " at 12 with 16 bytes of integer PCM
// and the samples starting at offset 44, so that only the header needs rewriting.
bool isCanonicalLayout(const WavLayout &layout);
