#include "audio/resampling.h"

#include "audio/conversionplan.h"
#include "audio/conversionwarnings.h"
#include "audio/directpcmread.h"
#include "audio/ffmpeginput.h"
#include "audio/inputcheck.h"
#include "audio/inputpath.h"
#include "audio/openinput.h"
#include "audio/outputcheck.h"
#include "audio/targetformat.h"
#include "audio/readerrors.h"
#include "audio/rewrap.h"
#include "audio/soxchain.h"
#include "audio/tempfile.h"

#include <QDebug>
#include <QFile>

#include <sox.h>

namespace {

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
    for (const QString &warning : r.warnings)
        qDebug().noquote() << "warning:" << warning;
}

// One attempt at converting the open input into the output file.
struct Attempt
{
    int result = kFailed;
    QString reason;
    bool decodedNothing = false;   // the decoder failed before its first sample
};

// A second attempt after another decoder failed must decode something: an empty output
// would call converted a file that neither decoder could read.
Attempt convertOpenInput(OpenInput &input, const QString &inputPath, const ConvertParams &params,
                         ConvertReport &r, const ConvertControl &control, bool mustDecodeSomething = false)
{
    Attempt attempt;
    sox_format_t *in = input.handle;
    r.input = input.format;
    const bool viaFfmpeg = input.reader == OpenInput::Ffmpeg;
    const ConversionPlan plan = planConversion(in, viaFfmpeg, input.format.lengthSamples, inputPath, params);
    if (!plan.problem.isEmpty()) {
        attempt.reason = plan.problem;
        return attempt;
    }
    if (input.reader == OpenInput::Libsox && !readPcmWavDirectly(in, plan.wavLayout))
        startReadsWithClearErrno(in);

    QFile temp;
    if (!createTemporaryBeside(params.outputPath, &temp, &attempt.reason, control.temporaryFile))
        return attempt;

    const ChainRunResult chain = runSoxChain(in, params, temp.fileName(), temp.handle(),
                                           plan.expectedSamples, control);
    r.clippedSamples = chain.clippedSamples;
    r.dithered = chain.dithered;
    const quint64 framesRead = in->signal.channels ? in->olength / in->signal.channels : 0;
    const QStringList decoderWarnings = viaFfmpeg ? ffmpegDecodeWarnings(in) : QStringList();
    attempt.decodedNothing = framesRead == 0
        && (in->sox_errno != 0 || !decoderWarnings.isEmpty() || mustDecodeSomething);

    quint64 payload = 0;
    const WavTarget target{params.channels, params.sampleRate, params.bitsPerSample};
    if (chain.result == kConverted && attempt.decodedNothing) {
        attempt.result = kFailed;
        // The decoder's sentences speak of a converted file; they go to the log only.
        for (const QString &warning : decoderWarnings)
            qDebug().noquote() << "decoder:" << warning;
        attempt.reason = QStringLiteral("cannot decode the input: none of its audio could be decoded");
    } else if (chain.result != kConverted) {
        attempt.result = chain.result;
        attempt.reason = chain.reason;
    } else if (finishTemporaryWav(temp, target, qint64(chain.samplesWritten * (params.bitsPerSample / 8)),
                                  params.outputPath, &payload, &attempt.reason)) {
        attempt.result = kConverted;
        const quint64 declaredFrames = in->signal.channels ? plan.declaredSamples / in->signal.channels : 0;
        r.warnings = conversionWarnings(declaredFrames, framesRead, chain.inputError, decoderWarnings);
        qDebug().noquote() << "sizeData" << payload << params.extraValue;
        return attempt;
    }
    temp.close();
    QFile::remove(temp.fileName());
    return attempt;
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

    OpenInput input;
    if (!openInput(inputPath, &input, &reason))
        return finish(kInputNotOpened, &r, reason);
    Attempt attempt = convertOpenInput(input, inputPath, params, r, control);
    const bool soxCouldNotDecode = input.reader == OpenInput::Libsox && attempt.decodedNothing;
    closeInput(&input);
    // libsox opened the file but could not decode any of it: FFmpeg may.
    if (soxCouldNotDecode && !control.cancelled()) {
        QString ffmpegWhy;
        if (openInputWithFfmpeg(inputPath, &input, &ffmpegWhy)) {
            qDebug().noquote() << "libsox could not decode it:" << attempt.reason;
            const ConvertReport first = r;
            const Attempt second = convertOpenInput(input, inputPath, params, r, control, true);
            closeInput(&input);
            // Neither decoded anything: libsox's reason, about the format it recognised.
            if (second.decodedNothing)
                r = first;
            else
                attempt = second;
        }
    }
    if (attempt.result != kConverted)
        return finish(attempt.result, &r, attempt.reason);
    if (control.progress)
        control.progress(1.0);
    logReport(r);
    return kConverted;
}
