/*
 * Judges an input's declared header, and the rate change it would need, before any decoding. It
 * answers a sentence for the user, or an empty string when nothing is out of range.
 */
#include "audio/inputcheck.h"

#include <cmath>

QString declaredInputProblem(const DeclaredInput &in)
{
    // std::isfinite also rejects NaN, which the range comparisons alone would let through.
    if (!std::isfinite(in.sampleRate) || in.sampleRate < kMinInputRate || in.sampleRate > kMaxInputRate)
        return QStringLiteral("the input declares a sample rate of %1 Hz").arg(in.sampleRate, 0, 'g', 12);
    if (in.channels == 0 || in.channels > kMaxChannels)
        return QStringLiteral("the input declares %1 channels").arg(in.channels);
    if (in.uncompressed && in.bitsPerSample > 0 && in.lengthSamples > 0) {
        // Whole bytes per stored sample, in floating point so that no length overflows.
        const double needed = double(in.lengthSamples) * double((in.bitsPerSample + 7) / 8);
        if (needed > double(in.fileSize))
            return QStringLiteral("the input declares %1 samples, more than its %2 bytes can hold "
                                  "(the file is truncated or damaged)")
                .arg(in.lengthSamples).arg(in.fileSize);
    }
    return {};
}

QString rateRatioProblem(double inputRate, double outputRate)
{
    if (inputRate <= 0 || outputRate <= 0)
        return {};
    // E.g. 48,000 Hz down to 8 Hz is a ratio of 6000, above 4096, and is refused.
    if (qMax(inputRate, outputRate) / qMin(inputRate, outputRate) > kMaxRateRatio)
        return QStringLiteral("changing the sample rate from %1 Hz to %2 Hz is too large a step")
            .arg(inputRate, 0, 'g', 12).arg(outputRate, 0, 'g', 12);
    return {};
}
