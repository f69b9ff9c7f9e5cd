#include "audio/conversionplan.h"

#include "audio/inputcheck.h"
#include "audio/soxchain.h"
#include "audio/soxformat.h"
#include "wav/wav.h"

#include <QFile>
#include <QFileInfo>

#include <sox.h>

#include <cmath>

namespace {

// Output samples (over all channels) that a known input length turns into; 0 when unknown.
quint64 expectedOutputSamples(const DeclaredInput &in, const ConvertParams &p)
{
    if (in.lengthSamples == 0 || in.channels == 0)
        return 0;
    double frames = double(in.lengthSamples / in.channels);
    if (needsRateChange(in.sampleRate, p.sampleRate))
        frames = std::ceil(frames * p.sampleRate / in.sampleRate);
    return quint64(frames) * p.channels;
}

// The chunks of a WAV input, walked once for its declared length and for reading its
// samples directly; not ok for any other file.
WavLayout wavLayoutOf(const sox_format_t *in, const QString &inputPath)
{
    QFile file(inputPath);
    if (QLatin1String(in->filetype) != QLatin1String("wav") || !file.open(QIODevice::ReadOnly))
        return {};
    return walkRiffChunks(file);
}

// At most the samples that the file's bytes can hold, in whole frames.
quint64 samplesTheFileHolds(const DeclaredInput &in)
{
    const quint64 bytesPerSample = (in.bitsPerSample + 7) / 8;
    const quint64 samples = quint64(qMax<qint64>(in.fileSize, 0)) / bytesPerSample;
    return samples - samples % in.channels;
}

} // namespace

ConversionPlan planConversion(const sox_format_t *in, bool viaFfmpeg, quint64 estimatedSamples,
                              const QString &resolvedPath, const ConvertParams &params)
{
    ConversionPlan plan;
    DeclaredInput declared;
    if (viaFfmpeg) {
        declared.sampleRate = in->signal.rate;
        declared.channels = in->signal.channels;
        declared.lengthSamples = estimatedSamples;
    } else {
        plan.wavLayout = wavLayoutOf(in, resolvedPath);
        declared = declaredInputOf(in, QFileInfo(resolvedPath).size());
        // A recorder that could not go back to fill in the data chunk's size leaves
        // 0xFFFFFFFF there: the length is not known, and the data runs to the end of the file.
        if (plan.wavLayout.ok && plan.wavLayout.declaredDataSize == 0xFFFFFFFFu)
            declared.lengthSamples = 0;
        plan.declaredSamples = declared.lengthSamples;
        if (declared.uncompressed && declared.bitsPerSample > 0 && declared.channels > 0)
            declared.lengthSamples = qMin(declared.lengthSamples, samplesTheFileHolds(declared));
    }
    plan.problem = declaredInputProblem(declared);
    if (plan.problem.isEmpty())
        plan.problem = rateRatioProblem(declared.sampleRate, params.sampleRate);
    if (!plan.problem.isEmpty())
        return plan;
    plan.expectedSamples = expectedOutputSamples(declared, params);
    const quint64 expectedPayload = plan.expectedSamples * (params.bitsPerSample / 8);
    if (declared.uncompressed && expectedPayload > kMaxWavPayload)
        plan.problem = QStringLiteral("The output would hold %1 bytes of samples, more than a WAV file "
                                      "can (4 GiB).").arg(expectedPayload);
    return plan;
}
