#pragma once

#include <QtGlobal>

#include <cstddef>

struct sox_effect_handler_t;

// Mixes each frame of `channels` interleaved samples into one sample, as libsox's
// "channels" effect does when the output has one channel: every sample weighted by
// 1/channels in double precision, summed in channel order, rounded half away from zero
// and clipped, as libsox clips (the rounding error of a sum can pass full scale).
// Returns how many samples were clipped.
quint64 mixToMono(const qint32 *in, qint32 *out, std::size_t frames, unsigned channels);

// An effect that does what libsox's "channels" does to reach one channel, through
// mixToMono: libsox's own loop spends about as long on a stereo file as its resampler
// spends on the mono result.
const sox_effect_handler_t *monoMixEffect();
