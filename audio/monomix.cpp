#include "audio/monomix.h"

#include <sox.h>

#include <algorithm>
#include <cstdint>

namespace {

int start(sox_effect_t *effect)
{
    if (effect->in_signal.channels == effect->out_signal.channels)
        return SOX_EFF_NULL;
    return effect->out_signal.channels == 1 ? SOX_SUCCESS : SOX_EOF;
}

int flow(sox_effect_t *effect, const sox_sample_t *in, sox_sample_t *out, size_t *inCount,
         size_t *outCount)
{
    const unsigned channels = effect->in_signal.channels;
    const size_t frames = std::min(*inCount / channels, *outCount);
    *inCount = frames * channels;
    *outCount = frames;
    effect->clips += mixToMono(in, out, frames, channels);
    return SOX_SUCCESS;
}

} // namespace

quint64 mixToMono(const qint32 *in, qint32 *out, std::size_t frames, unsigned channels)
{
    if (channels == 2) {
        // Halves are exact in a double, so integers give the same result: the sum of the
        // pair, halved and rounded half away from zero. An average cannot clip.
        for (std::size_t i = 0; i < frames; ++i) {
            const std::int64_t sum = std::int64_t(in[2 * i]) + in[2 * i + 1];
            out[i] = qint32(sum >= 0 ? (sum + 1) >> 1 : -((1 - sum) >> 1));
        }
        return 0;
    }
    constexpr double lowest = SOX_SAMPLE_MIN - 0.5;
    constexpr double highest = SOX_SAMPLE_MAX + 0.5;
    quint64 clips = 0;
    const double weight = 1.0 / channels;
    for (std::size_t i = 0; i < frames; ++i, in += channels) {
        double sum = 0;
        for (unsigned c = 0; c < channels; ++c)
            sum += in[c] * weight;
        // Rounds as libsox does: half away from zero, then truncated.
        if (sum <= lowest || sum >= highest) {
            ++clips;
            out[i] = sum < 0 ? SOX_SAMPLE_MIN : SOX_SAMPLE_MAX;
        } else {
            out[i] = qint32(sum < 0 ? sum - 0.5 : sum + 0.5);
        }
    }
    return clips;
}

const sox_effect_handler_t *monoMixEffect()
{
    static sox_effect_handler_t handler = {
        "channels", nullptr, SOX_EFF_MCHAN | SOX_EFF_CHAN, nullptr, start, flow, nullptr, nullptr,
        nullptr, 0};
    return &handler;
}
