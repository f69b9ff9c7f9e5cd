#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

struct sox_format_t;

// Turns libsox's 32-bit samples into 8-bit unsigned or 16-, 24- or 32-bit signed
// little-endian bytes, rounding and clipping exactly as libsox's own raw writer does;
// returns how many samples were clipped. For 24 bits, `bytes` must have room for one
// byte more than the samples.
quint64 encodePcmLittleEndian(const std::int32_t *samples, std::size_t count, unsigned bitsPerSample,
                              unsigned char *bytes);

// For a temporary "wavpcm" output just opened by libsox, makes it encode the samples
// through encodePcmLittleEndian and write them in one block per call, instead of libsox's
// sample-by-sample writer, with the same bytes as result; returns whether it did. libsox
// then no longer counts the samples, so it leaves its first header (which declares an
// unknown length) in place at the close: the rewrap that follows reads the samples'
// length from the file itself and writes the final header.
bool writePcmWavDirectly(sox_format_t *out);
