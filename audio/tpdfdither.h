#pragma once

#include <QtGlobal>

#include <cstddef>

struct sox_effect_handler_t;
struct sox_effect_t;

// Reduces 32-bit samples to `precision` bits (8 to 24) with triangular (TPDF) dither, with
// the same result, sample for sample, as libsox's "dither" effect without noise shaping:
// the same generator and order of draws (two per sample, advancing `*generator`), the same
// rounding and the same clipping, which also counts a result equal to the lowest value.
// Returns how many samples were clipped.
quint64 tpdfDither(const qint32 *in, qint32 *out, std::size_t count, unsigned precision,
                   qint32 *generator);

// One channel's dither that is applied only where it is needed.
struct DitherWhereNeeded
{
    qint32 generator = 0;
    quint32 history = 0;          // one bit per recent sample: whether it had bits to take away
    quint64 ditheredSamples = 0;  // how many samples were dithered so far
};

// As tpdfDither, but a sample is dithered only while it or one of the 31 before it in its
// channel holds bits below `precision`, as libsox's "dither -a" decides: digital silence,
// and audio that already fits the output, pass unchanged. Only dithered samples draw from
// the generator, so the noise after a silent stretch is the one libsox's effect adds.
// Returns how many samples were clipped.
quint64 tpdfDitherWhereNeeded(const qint32 *in, qint32 *out, std::size_t count,
                              unsigned precision, DitherWhereNeeded *state);

// An effect that does what libsox's "dither" does without options, or with "-a" what
// "dither -a" does (through tpdfDitherWhereNeeded), one channel per flow
// as libsox's does, each with its own generator, through tpdfDither. libsox's own loop
// reloads and stores its generator around every output sample and divides in floating
// point, about an eighth of a whole conversion; this one draws ahead in independent
// streams and stays in integers.
const sox_effect_handler_t *tpdfDitherEffect();

// How many samples one flow of that effect has dithered; 0 for any other effect.
quint64 tpdfDitheredSamples(const sox_effect_t *effect);
