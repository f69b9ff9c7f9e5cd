#include "audio/resampling.h"

#include "audio/directpcmread.h"
#include "audio/inputcheck.h"
#include "audio/inputpath.h"
#include "audio/outputcheck.h"
#include "audio/targetformat.h"
#include "audio/readerrors.h"
#include "audio/rewrap.h"
#include "audio/soxchain.h"
#include "audio/soxformat.h"
#include "audio/soxruntime.h"
#include "audio/tempfile.h"
#include "wav/riffchunks.h"
#include "wav/wav.h"

#include <QDebug>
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

// Why the open input must not reach the effects chain (a damaged header, an output too
// large for WAV), or an empty string; also how many output samples to expect.
QString inputProblem(const sox_format_t *in, const QString &inputPath, const WavLayout &wavLayout,
                     const ConvertParams &params, quint64 *expectedSamples)
{
    DeclaredInput declared = declaredInputOf(in, QFileInfo(inputPath).size());
    // A recorder that could not go back to fill in the data chunk's size leaves 0xFFFFFFFF
    // there: the length is not known, and the data runs to the end of the file.
    if (wavLayout.ok && wavLayout.declaredDataSize == 0xFFFFFFFFu)
        declared.lengthSamples = 0;
    QString reason = declaredInputProblem(declared);
    if (reason.isEmpty())
        reason = rateRatioProblem(declared.sampleRate, params.sampleRate);
    if (!reason.isEmpty())
        return reason;
    *expectedSamples = expectedOutputSamples(declared, params);
    const quint64 expectedPayload = *expectedSamples * (params.bitsPerSample / 8);
    if (expectedPayload > kMaxWavPayload)
        return QStringLiteral("the output would hold %1 bytes of samples, more than a WAV file can "
                              "(4 GiB)").arg(expectedPayload);
    return {};
}

int finish(int result, ConvertReport *report, const QString &reason)
{
    report->reason = reason;
    if (result != kConverted)
        qDebug().noquote() << "not converted:" << reason;
    return result;
}

void logReport(const ConvertReport &r)
{
    qDebug().noquote().nospace()
        << "converted " << r.outputPath << ": input " << r.input.fileType << ' ' << r.input.encoding
        << ' ' << r.input.sampleRate << " Hz " << r.input.channels << " ch " << r.input.bitsPerSample
        << " bits " << r.input.durationSeconds << " s; clipped " << r.clippedSamples
        << "; dithered " << (r.dithered ? "yes" : "no");
}

} // namespace

Resampling::Resampling(QObject *parent)
    : FileConverter(parent)
{
}

FileOutcome Resampling::convertFile(const ConvertParams &params, const ConvertControl &control)
{
    ConvertReport report;
    const int result = convert(params, &report, control);
    return FileOutcome::ofConversion(result, report);
}

int Resampling::convert(const ConvertParams &params, ConvertReport *report, const ConvertControl &control)
{
    ConvertReport localReport;
    ConvertReport &r = report ? *report : localReport;
    r = ConvertReport();
    r.outputPath = params.outputPath;

    QString reason = targetFormatProblem(params.sampleRate, params.channels, params.bitsPerSample);
    if (!reason.isEmpty())
        return finish(kFailed, &r, reason);
    QString inputPath;
    if (!resolveInputPath(params.inputPath, &inputPath, &reason))
        return finish(kInputNotOpened, &r, reason);
    reason = outputPathProblem(inputPath, params.outputPath);
    if (!reason.isEmpty())
        return finish(kFailed, &r, reason);
    if (!soxReady())
        return finish(kFailed, &r, QStringLiteral("the audio library could not start"));

    clearSoxFailure();
    sox_format_t *in = sox_open_read(QFile::encodeName(inputPath).constData(), nullptr, nullptr, nullptr);
    if (!in) {
        const QString why = takeSoxFailure();
        return finish(kInputNotOpened, &r, QStringLiteral("cannot open the input: %1")
                      .arg(why.isEmpty() ? QStringLiteral("not a known audio format") : why));
    }
    r.input = audioFormatOf(in);
    const WavLayout wavLayout = wavLayoutOf(in, inputPath);
    quint64 expectedSamples = 0;
    reason = inputProblem(in, inputPath, wavLayout, params, &expectedSamples);
    if (!reason.isEmpty()) {
        sox_close(in);
        return finish(kFailed, &r, reason);
    }
    if (!readPcmWavDirectly(in, wavLayout))
        startReadsWithClearErrno(in);

    QFile temp;
    if (!createTemporaryBeside(params.outputPath, &temp, &reason, control.temporaryFile)) {
        sox_close(in);
        return finish(kFailed, &r, reason);
    }

    const ChainRunResult chain = runSoxChain(in, params, temp.fileName(), temp.handle(),
                                           expectedSamples, control);
    sox_close(in);
    r.clippedSamples = chain.clippedSamples;
    r.dithered = chain.dithered;

    quint64 payload = 0;
    const WavTarget target{params.channels, params.sampleRate, params.bitsPerSample};
    if (chain.result != kConverted
        || !finishTemporaryWav(temp, target, qint64(chain.samplesWritten * (params.bitsPerSample / 8)),
                               params.outputPath, &payload, &reason)) {
        temp.close();
        QFile::remove(temp.fileName());
        return finish(chain.result != kConverted ? chain.result : kFailed, &r,
                      chain.result != kConverted ? chain.reason : reason);
    }
    qDebug().noquote() << "sizeData" << payload << params.extraValue;
    if (control.progress)
        control.progress(1.0);
    logReport(r);
    return kConverted;
}
