#pragma once

#include <cstddef>
#include <cstdint>

struct sox_format_t;
struct WavLayout;

// Turns 8-bit unsigned or 16-, 24- or 32-bit signed little-endian samples into libsox's
// 32-bit samples, exactly as libsox's own raw reader does. For 24 bits, `bytes` must
// hold one byte more than the samples.
void decodePcmLittleEndian(const unsigned char *bytes, std::size_t count, unsigned bitsPerSample,
                           bool isUnsigned, std::int32_t *samples);

// For an open plain PCM WAV input whose samples all lie in the file, makes libsox read
// them through one positioned read per block and decodePcmLittleEndian instead of its
// sample-by-sample reader, with the same samples as result; returns whether it did. The
// file's own chunk layout (walkRiffChunks) must agree with where libsox stopped reading
// and with what it found. Any other input keeps libsox's reader.
bool readPcmWavDirectly(sox_format_t *in, const WavLayout &layout);
