#include "audio/resampling.h"

#include "audio/audioprobe.h"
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
#include <QJsonDocument>
#include <QJsonObject>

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
        return QStringLiteral("The output would hold %1 bytes of samples, more than a WAV file can "
                              "(4 GiB).").arg(expectedPayload);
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

// What the decoding step tells the rest of the conversion, possibly from another process.
QByteArray encodeStep(int result, const ConvertReport &report, quint64 payload)
{
    QVariantMap map = report.toMap();
    map.insert(QStringLiteral("result"), result);
    map.insert(QStringLiteral("payload"), payload);
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

int decodeStep(const QByteArray &bytes, ConvertReport *report, quint64 *payload)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) {
        report->reason = QStringLiteral("the decoder ended without saying how the file went");
        return kFailed;
    }
    const QVariantMap map = doc.object().toVariantMap();
    const QString outputPath = report->outputPath;
    *report = ConvertReport::fromMap(map);
    report->outputPath = outputPath;
    *payload = map.value(QStringLiteral("payload")).toULongLong();
    const int result = map.value(QStringLiteral("result"), int(kFailed)).toInt();
    return result == kConverted || result == kInputNotOpened || result == kCancelled ? result : int(kFailed);
}

// Reads the input and leaves the complete output in temp, on the disk, under its temporary
// name: everything of a conversion that touches the input's bytes.
QByteArray decodeIntoTemporary(const QString &inputPath, const ConvertParams &params, QFile &temp,
                               const ConvertControl &control)
{
    ConvertReport r;
    clearSoxFailure();
    sox_format_t *in = sox_open_read(QFile::encodeName(inputPath).constData(), nullptr, nullptr, nullptr);
    if (!in) {
        r.reason = soxOpenFailureReason(inputPath);
        return encodeStep(kInputNotOpened, r, 0);
    }
    r.input = audioFormatOf(in);
    const WavLayout wavLayout = wavLayoutOf(in, inputPath);
    quint64 expectedSamples = 0;
    r.reason = inputProblem(in, inputPath, wavLayout, params, &expectedSamples);
    if (!r.reason.isEmpty()) {
        sox_close(in);
        return encodeStep(kFailed, r, 0);
    }
    if (!readPcmWavDirectly(in, wavLayout))
        startReadsWithClearErrno(in);

    const ChainRunResult chain = runSoxChain(in, params, temp.fileName(), temp.handle(),
                                           expectedSamples, control);
    sox_close(in);
    r.clippedSamples = chain.clippedSamples;
    r.dithered = chain.dithered;
    if (chain.result != kConverted) {
        r.reason = chain.reason;
        return encodeStep(chain.result, r, 0);
    }
    quint64 payload = 0;
    const WavTarget target{params.channels, params.sampleRate, params.bitsPerSample};
    if (!completeTemporaryWav(temp, target, qint64(chain.samplesWritten * (params.bitsPerSample / 8)),
                              &payload, &r.reason))
        return encodeStep(kFailed, r, 0);
    return encodeStep(kConverted, r, payload);
}

bool runInThisProcess(const FileAccess &, const std::function<QByteArray()> &step, QByteArray *reply,
                      QString *)
{
    *reply = step();
    return true;
}

} // namespace

Resampling::Resampling(QObject *parent)
    : FileConverter(parent), runner(runInThisProcess)
{
}

void Resampling::setStepRunner(const StepRunner &stepRunner)
{
    runner = stepRunner ? stepRunner : StepRunner(runInThisProcess);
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
        return finish(kFailed, &r, QStringLiteral("The audio library could not start."));

    // Once per folder and process: what an earlier, killed run left there goes first.
    const QString folder = QFileInfo(params.outputPath).absolutePath();
    if (!cleanedFolders.contains(folder)) {
        removeAbandonedTemporaries(folder, QStringLiteral(".wav"));
        cleanedFolders.insert(folder);
    }
    QFile temp;
    if (!createTemporaryBeside(params.outputPath, &temp, &reason, control.temporaryFile))
        return finish(kFailed, &r, reason);

    QByteArray reply;
    QString failure;
    quint64 payload = 0;
    int result = kFailed;
    if (runner(FileAccess{inputPath, temp.fileName()},
               [&] { return decodeIntoTemporary(inputPath, params, temp, control); }, &reply, &failure)) {
        result = decodeStep(reply, &r, &payload);
    } else {
        r.reason = failure;
    }
    if (result != kConverted || !publishTemporaryWav(temp, params.outputPath, &r.reason)) {
        discardTemporary(&temp);
        return finish(result != kConverted ? result : kFailed, &r, r.reason);
    }
    qDebug().noquote() << "sizeData" << payload << params.extraValue;
    if (control.progress)
        control.progress(1.0);
    logReport(r);
    return kConverted;
}

bool Resampling::probe(const QString &path, AudioFormat *format, QString *error, const ConvertControl &)
{
    QString resolved;
    if (!resolveInputPath(path, &resolved, error))
        return false;
    // Started here, before any step: its format plug-ins are loaded from disk.
    if (!soxReady()) {
        *error = QStringLiteral("the audio library could not start");
        return false;
    }
    QByteArray reply;
    const auto step = [&] {
        AudioFormat f;
        QString why;
        const bool ok = probeAudioFormat(resolved, &f, &why);
        QVariantMap map = f.toMap();
        map.insert(QStringLiteral("ok"), ok);
        map.insert(QStringLiteral("error"), why);
        return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    };
    if (!runner(FileAccess{resolved, QString()}, step, &reply, error))
        return false;
    const QVariantMap map = QJsonDocument::fromJson(reply).object().toVariantMap();
    *format = AudioFormat::fromMap(map);
    *error = map.value(QStringLiteral("error"), QStringLiteral("the decoder ended without an answer")).toString();
    return map.value(QStringLiteral("ok")).toBool();
}
