#pragma once

#include <QtGlobal>

#include <cstddef>

struct sox_effect_handler_t;

// Reduces 32-bit samples to `precision` bits (8 to 24) with triangular (TPDF) dither, with
// the same result, sample for sample, as libsox's "dither" effect without noise shaping:
// the same generator and order of draws (two per sample, advancing `*generator`), the same
// rounding and the same clipping, which also counts a result equal to the lowest value.
// Returns how many samples were clipped.
quint64 tpdfDither(const qint32 *in, qint32 *out, std::size_t count, unsigned precision,
                   qint32 *generator);

// An effect that does what libsox's "dither" does without options, one channel per flow
// as libsox's does, each with its own generator, through tpdfDither. libsox's own loop
// reloads and stores its generator around every output sample and divides in floating
// point, about an eighth of a whole conversion; this one draws ahead in independent
// streams and stays in integers.
const sox_effect_handler_t *tpdfDitherEffect();
