/*
 * Checks a requested output rate, channel count and bit depth against the limits in the header,
 * and returns a sentence naming the problem or an empty string.
 */
#include "audio/targetformat.h"

QVector<unsigned> targetBitDepths()
{
    return {8, 16, 24, 32};
}

QString sampleRateProblem(quint64 rate)
{
    if (rate >= kMinTargetRate && rate <= kMaxTargetRate)
        return {};
    return QStringLiteral("The sample rate %1 Hz is out of range: it must be %2 to %3 Hz.")
        .arg(rate).arg(kMinTargetRate).arg(kMaxTargetRate);
}

QString channelCountProblem(quint64 channels)
{
    if (channels >= 1 && channels <= kMaxChannels)
        return {};
    return QStringLiteral("The channel count %1 is out of range: %1 output channels cannot be "
                          "written; choose 1 to %2.").arg(channels).arg(kMaxChannels);
}

QString bitDepthProblem(quint64 bits)
{
    // The bound keeps unsigned(bits) from wrapping: 4294967312 would otherwise become 16 and pass.
    if (bits <= 32 && targetBitDepths().contains(unsigned(bits)))
        return {};
    return QStringLiteral("The bit depth %1 is not supported: %1 bits per sample cannot be "
                          "written; choose 8, 16, 24 or 32.").arg(bits);
}

QString targetFormatProblem(quint64 rate, quint64 channels, quint64 bits)
{
    // Rate, channels and bits are checked in that order and only the first problem is kept, so
    // rate 0 with 12 bits reports only the rate.
    QString problem = sampleRateProblem(rate);
    if (problem.isEmpty())
        problem = channelCountProblem(channels);
    if (problem.isEmpty())
        problem = bitDepthProblem(bits);
    return problem;
}
