#include "audio/tpdfdither.h"

#include <sox.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// libsox's generator: x = 1664525 x + 1013904223, modulo 2^32.
constexpr std::uint32_t kMultiplier = 1664525u;
constexpr std::uint32_t kIncrement = 1013904223u;

struct Step
{
    std::uint32_t multiplier;
    std::uint32_t increment;
};

// The generator applied n times, as one step: x -> multiplier x + increment.
constexpr Step stepOf(int n)
{
    Step s{1u, 0u};
    for (int i = 0; i < n; ++i)
        s = Step{s.multiplier * kMultiplier, s.increment * kMultiplier + kIncrement};
    return s;
}

// Sample i takes the draws 2i+1 and 2i+2 after the state. They are made in two arrays,
// first[] and second[], each holding kLanes interleaved streams that advance 2 kLanes
// draws at a time: no draw waits on the one before it, and the order stays the generator's.
constexpr int kLanes = 4;
constexpr Step kLaneStep = stepOf(2 * kLanes);
constexpr std::size_t kBlock = 512;   // samples per block of draws

// Fills first[0..n) and second[0..n) for n samples, and advances *state past them.
void draw(std::uint32_t *first, std::uint32_t *second, std::size_t n, std::uint32_t *state)
{
    std::uint32_t x = *state;
    const std::size_t head = std::min<std::size_t>(n, kLanes);
    for (std::size_t i = 0; i < head; ++i) {
        first[i] = x = x * kMultiplier + kIncrement;
        second[i] = x = x * kMultiplier + kIncrement;
    }
    for (std::size_t i = kLanes; i < n; ++i) {
        first[i] = first[i - kLanes] * kLaneStep.multiplier + kLaneStep.increment;
        second[i] = second[i - kLanes] * kLaneStep.multiplier + kLaneStep.increment;
    }
    *state = second[n - 1];
}

struct Private
{
    unsigned precision;
    bool whereNeeded;          // "-a": only where the samples hold bits to take away
    qint32 generator;          // each channel's own
    quint64 ditheredSamples;   // without "-a": every sample that passed
    DitherWhereNeeded state;   // used instead of generator with "-a"
};

int getopts(sox_effect_t *effect, int argc, char *argv[])
{
    auto *p = static_cast<Private *>(effect->priv);
    if (argc == 1)
        return SOX_SUCCESS;
    if (argc == 2 && std::strcmp(argv[1], "-a") == 0) {
        p->whereNeeded = true;
        return SOX_SUCCESS;
    }
    return SOX_EOF;
}

int start(sox_effect_t *effect)
{
    auto *p = static_cast<Private *>(effect->priv);
    p->precision = effect->out_signal.precision;
    if (effect->in_signal.precision <= p->precision || p->precision > 24)
        return SOX_EFF_NULL;   // nothing to take away
    if (p->precision < 2)
        return SOX_EFF_NULL;
    effect->out_signal.precision = p->precision;
    // As libsox's effect does, each channel's flow starts its own generator from the next
    // draw of libsox's global one plus the channel's number.
    sox_globals_t *globals = sox_get_globals();
    globals->ranqd1 = sox_int32_t(std::uint32_t(globals->ranqd1) * kMultiplier + kIncrement);
    p->generator = qint32(std::uint32_t(globals->ranqd1) + std::uint32_t(effect->flow));
    p->state = DitherWhereNeeded();
    p->state.generator = p->generator;
    if (effect->in_signal.mult) {
        // The headroom a caller's gain stage leaves for the added noise, as libsox keeps it.
        const double step = double(1u << (31 - p->precision));
        *effect->in_signal.mult *= (SOX_SAMPLE_MAX - step * 3) / (SOX_SAMPLE_MAX - step);
    }
    return SOX_SUCCESS;
}

int flow(sox_effect_t *effect, const sox_sample_t *in, sox_sample_t *out, size_t *inCount,
         size_t *outCount)
{
    auto *p = static_cast<Private *>(effect->priv);
    const size_t n = std::min(*inCount, *outCount);
    *inCount = *outCount = n;
    if (p->whereNeeded)
        effect->clips += tpdfDitherWhereNeeded(in, out, n, p->precision, &p->state);
    else {
        effect->clips += tpdfDither(in, out, n, p->precision, &p->generator);
        p->ditheredSamples += n;
    }
    return SOX_SUCCESS;
}

} // namespace

quint64 tpdfDither(const qint32 *in, qint32 *out, std::size_t count, unsigned precision,
                   qint32 *generator)
{
    // libsox computes d = ((double)sample + r1 + r2) / 2^shift and rounds it half away from
    // zero. Every step of that is exact in a double, so integers give the same result:
    // q = floor((sum + half - (sum < 0)) / 2^shift). The sum can pass 32 bits, so it is
    // split: sample = high 2^shift + low, with low + r1 + r2 well inside 32 bits. All of it
    // stays in 32-bit lanes that the compiler can vectorize.
    const unsigned shift = 32 - precision;
    const std::int32_t half = std::int32_t(1) << (shift - 1);
    const std::int32_t lowMask = (std::int32_t(1) << shift) - 1;
    const std::int32_t lowest = -(std::int32_t(1) << (precision - 1));
    const std::int32_t highest = (std::int32_t(1) << (precision - 1)) - 1;
    std::uint32_t state = std::uint32_t(*generator);
    std::uint32_t first[kBlock];
    std::uint32_t second[kBlock];
    quint64 clips = 0;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kBlock, count - done);
        draw(first, second, n, &state);
        const qint32 *src = in + done;
        qint32 *dst = out + done;
        std::uint32_t blockClips = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t high = src[i] >> shift;
            const std::int32_t low = (src[i] & lowMask) + (std::int32_t(first[i]) >> precision)
                                     + (std::int32_t(second[i]) >> precision);
            const std::int32_t negative = (high + (low >> shift)) < 0;
            std::int32_t q = high + ((low + half - negative) >> shift);
            // A result equal to the lowest value counts as clipped, as libsox counts it.
            const bool under = q <= lowest;
            const bool over = q > highest;
            blockClips += std::uint32_t(under) + std::uint32_t(over);
            q = under ? lowest : over ? highest : q;
            dst[i] = qint32(std::uint32_t(q) << shift);
        }
        clips += blockClips;
        done += n;
    }
    *generator = qint32(state);
    return clips;
}

quint64 tpdfDitherWhereNeeded(const qint32 *in, qint32 *out, std::size_t count,
                              unsigned precision, DitherWhereNeeded *state)
{
    const std::uint32_t belowPrecision = ~std::uint32_t(0) >> precision;
    // A block's samples to dither are gathered, dithered in their order and put back, so
    // they take their draws from the generator as if the others were not there.
    qint32 gathered[kBlock];
    std::uint16_t where[kBlock];
    quint64 clips = 0;
    std::uint32_t history = state->history;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kBlock, count - done);
        const qint32 *src = in + done;
        qint32 *dst = out + done;
        // Most audio has bits to take away in every sample: then the whole block is
        // dithered, and its last 32 samples all count.
        bool everyOne = true;
        for (std::size_t i = 0; i < n; ++i)
            everyOne &= (std::uint32_t(src[i]) & belowPrecision) != 0;
        if (everyOne) {
            clips += tpdfDither(src, dst, n, precision, &state->generator);
            history = n >= 32 ? ~std::uint32_t(0) : history << n | ((std::uint32_t(1) << n) - 1);
            state->ditheredSamples += n;
            done += n;
            continue;
        }
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < n; ++i) {
            history = history << 1 | std::uint32_t((std::uint32_t(src[i]) & belowPrecision) != 0);
            if (history) {
                gathered[chosen] = src[i];
                where[chosen++] = std::uint16_t(i);
            }
        }
        if (chosen == n) {
            clips += tpdfDither(src, dst, n, precision, &state->generator);
        } else {
            if (dst != src)
                std::memmove(dst, src, n * sizeof(qint32));
            if (chosen > 0) {
                clips += tpdfDither(gathered, gathered, chosen, precision, &state->generator);
                for (std::size_t k = 0; k < chosen; ++k)
                    dst[where[k]] = gathered[k];
            }
        }
        state->ditheredSamples += chosen;
        done += n;
    }
    state->history = history;
    return clips;
}

const sox_effect_handler_t *tpdfDitherEffect()
{
    static sox_effect_handler_t handler = {
        "dither", nullptr, SOX_EFF_PREC, getopts, start, flow, nullptr, nullptr, nullptr,
        sizeof(Private)};
    return &handler;
}

quint64 tpdfDitheredSamples(const sox_effect_t *effect)
{
    if (effect->handler.start != start)
        return 0;
    const auto *p = static_cast<const Private *>(effect->priv);
    return p->whereNeeded ? p->state.ditheredSamples : p->ditheredSamples;
}
