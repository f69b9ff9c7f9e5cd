/*
 * Turns what an open libsox handle declares into the program's own terms: AudioFormat for
 * reporting and DeclaredInput, with the file size, for checking the input. Both read the header's
 * rate and channels and take the length through knownLength.
 */
#include "audio/soxformat.h"

#include <sox.h>

namespace {

quint64 knownLength(const sox_format_t *h)
{
    // libsox's unknown-length marker becomes 0, the value both results use for an unknown length.
    return h->signal.length == SOX_UNKNOWN_LEN ? 0 : h->signal.length;
}

bool isUncompressed(sox_encoding_t encoding)
{
    switch (encoding) {
    case SOX_ENCODING_SIGN2:
    case SOX_ENCODING_UNSIGNED:
    case SOX_ENCODING_FLOAT:
    case SOX_ENCODING_ULAW:
    case SOX_ENCODING_ALAW:
        return true;
    default:
        return false;
    }
}

} // namespace

AudioFormat audioFormatOf(const sox_format_t *h)
{
    AudioFormat f;
    f.sampleRate = h->signal.rate;
    f.channels = h->signal.channels;
    f.bitsPerSample = h->signal.precision;
    // Only an index inside libsox's encodings table is looked up; otherwise encoding keeps its
    // default.
    if (h->encoding.encoding > SOX_ENCODING_UNKNOWN && h->encoding.encoding < SOX_ENCODINGS)
        f.encoding = QString::fromLatin1(sox_get_encodings_info()[h->encoding.encoding].desc);
    f.fileType = QString::fromLatin1(h->filetype ? h->filetype : "");
    f.lengthSamples = knownLength(h);
    if (f.lengthSamples > 0 && f.channels > 0 && f.sampleRate > 0)
        f.durationSeconds = double(f.lengthSamples) / f.channels / f.sampleRate;
    return f;
}

DeclaredInput declaredInputOf(const sox_format_t *h, qint64 fileSize)
{
    DeclaredInput d;
    d.sampleRate = h->signal.rate;
    d.channels = h->signal.channels;
    d.lengthSamples = knownLength(h);
    d.bitsPerSample = h->encoding.bits_per_sample;
    d.uncompressed = isUncompressed(h->encoding.encoding);
    d.fileSize = fileSize;
    return d;
}
