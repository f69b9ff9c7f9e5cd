#include "audio/resampling.h"

#include "audio/audioprobe.h"
#include "audio/conversionplan.h"
#include "audio/conversionwarnings.h"
#include "audio/directpcmread.h"
#include "audio/ffmpeginput.h"
#include "audio/inputpath.h"
#include "audio/openinput.h"
#include "audio/outputcheck.h"
#include "audio/targetformat.h"
#include "audio/readerrors.h"
#include "audio/rewrap.h"
#include "audio/soxchain.h"
#include "audio/soxruntime.h"
#include "audio/tempfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// What a step that ran in a child found missing in this process (see loadWantedForAnotherTry).
void insertWanted(QVariantMap *map)
{
    map->insert(QStringLiteral("soxPluginsWanted"), soxPluginsWanted());
    map->insert(QStringLiteral("ffmpegWanted"), ffmpegWanted());
}

// What the decoding step tells the rest of the conversion, possibly from another process.
QByteArray encodeStep(int result, const ConvertReport &report, quint64 payload)
{
    QVariantMap map = report.toMap();
    map.insert(QStringLiteral("result"), result);
    map.insert(QStringLiteral("payload"), payload);
    insertWanted(&map);
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// Whether a step that ran in a child needed libsox's format plug-ins or FFmpeg's module,
// which this process had not loaded: they are loaded now, and the step is to run again.
bool loadWantedForAnotherTry(const QByteArray &reply)
{
    const QJsonObject wanted = QJsonDocument::fromJson(reply).object();
    bool loaded = false;
    if (!soxPluginsLoaded() && wanted.value(QStringLiteral("soxPluginsWanted")).toBool()) {
        loadSoxPlugins();
        loaded = true;
    }
    if (!ffmpegLoaded() && wanted.value(QStringLiteral("ffmpegWanted")).toBool()) {
        preloadFfmpegDecoder();
        loaded = loaded || ffmpegLoaded();
    }
    return loaded;
}

int decodeStep(const QByteArray &bytes, ConvertReport *report, quint64 *payload)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) {
        report->reason = QStringLiteral("The decoder ended without saying how the file went.");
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

// One attempt at decoding the open input into the temporary file.
struct Attempt
{
    int result = kFailed;
    QString reason;
    quint64 payload = 0;
    bool decodedNothing = false;   // the decoder failed before its first sample
};

// A second attempt after another decoder failed must decode something: an empty output
// would call converted a file that neither decoder could read.
Attempt decodeOpenInput(OpenInput &input, const QString &inputPath, const ConvertParams &params, QFile &temp,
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

    const ChainRunResult chain = runSoxChain(in, params, temp.fileName(), temp.handle(),
                                           plan.expectedSamples, control);
    r.clippedSamples = chain.clippedSamples;
    r.dithered = chain.dithered;
    const quint64 framesRead = in->signal.channels ? in->olength / in->signal.channels : 0;
    const QStringList decoderWarnings = viaFfmpeg ? ffmpegDecodeWarnings(in) : QStringList();
    attempt.decodedNothing = framesRead == 0
        && (in->sox_errno != 0 || !decoderWarnings.isEmpty() || mustDecodeSomething);

    const WavTarget target{params.channels, params.sampleRate, params.bitsPerSample};
    if (chain.result == kConverted && attempt.decodedNothing) {
        // The decoder's sentences speak of a converted file; they go to the log only.
        for (const QString &warning : decoderWarnings)
            qDebug().noquote() << "decoder:" << warning;
        // libsox's refusal, where it gave one, says more about a file FFmpeg took but could
        // not decode (a WAV whose format tag claims MP3 over other data).
        attempt.reason = !input.refusal.isEmpty()
            ? input.refusal : QStringLiteral("None of this file's audio could be decoded.");
    } else if (chain.result != kConverted) {
        attempt.result = chain.result;
        attempt.reason = chain.reason;
    } else if (completeTemporaryWav(temp, target, qint64(chain.samplesWritten * (params.bitsPerSample / 8)),
                                    &attempt.payload, &attempt.reason)) {
        attempt.result = kConverted;
        const quint64 declaredFrames = in->signal.channels ? plan.declaredSamples / in->signal.channels : 0;
        r.warnings = conversionWarnings(declaredFrames, framesRead, chain.inputError, decoderWarnings);
    }
    return attempt;
}

// Reads the input and leaves the complete output in temp, on the disk, under its temporary
// name: everything of a conversion that touches the input's bytes.
QByteArray decodeIntoTemporary(const QString &inputPath, const ConvertParams &params, QFile &temp,
                               const ConvertControl &control)
{
    ConvertReport r;
    OpenInput input;
    if (!openInput(inputPath, &input, &r.reason))
        return encodeStep(kInputNotOpened, r, 0);
    Attempt attempt = decodeOpenInput(input, inputPath, params, temp, r, control);
    const bool soxCouldNotDecode = input.reader == OpenInput::Libsox && attempt.decodedNothing;
    closeInput(&input);
    // libsox opened the file but could not decode any of it: FFmpeg may. Its output
    // replaces whatever libsox left in the temporary file.
    if (soxCouldNotDecode && !control.cancelled()) {
        QString ffmpegWhy;
        if (openInputWithFfmpeg(inputPath, &input, &ffmpegWhy)) {
            qDebug().noquote() << "libsox could not decode it:" << attempt.reason;
            const ConvertReport first = r;
            const Attempt second = decodeOpenInput(input, inputPath, params, temp, r, control, true);
            closeInput(&input);
            // Neither decoded anything: libsox's reason, about the format it recognised.
            if (second.decodedNothing)
                r = first;
            else
                attempt = second;
        }
    }
    r.reason = attempt.reason;
    return encodeStep(attempt.result, r, attempt.result == kConverted ? attempt.payload : 0);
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
    const auto decodeStepRuns = [&] {
        return runner(FileAccess{{inputPath}, temp.fileName()},
                      [&] { return decodeIntoTemporary(inputPath, params, temp, control); }, &reply, &failure);
    };
    // Each run that wanted something loads it: a file may want the plug-ins first and,
    // when they do not read it either, FFmpeg.
    bool ran = decodeStepRuns();
    while (ran && loadWantedForAnotherTry(reply)) {
        temp.resize(0);
        ran = decodeStepRuns();
    }
    if (ran) {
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

bool Resampling::probe(const QString &path, AudioFormat *format, QString *error, const ConvertControl &control)
{
    const ProbeResult result = probeMany(QStringList{path}, control).value(0);
    *format = result.format;
    *error = result.error;
    return result.ok;
}

QVector<ProbeResult> Resampling::probeMany(const QStringList &paths, const ConvertControl &control)
{
    QVector<ProbeResult> results(paths.size());
    QStringList resolved;
    QVector<int> indexes;   // of the paths that reach the decoder
    for (int i = 0; i < paths.size(); ++i) {
        QString path;
        if (resolveInputPath(paths.at(i), &path, &results[i].error)) {
            resolved << path;
            indexes << i;
        }
    }
    if (resolved.isEmpty())
        return results;
    // Started here, before any step: its format plug-ins are loaded from disk.
    if (!soxReady()) {
        for (const int i : indexes)
            results[i].error = QStringLiteral("The audio library could not start.");
        return results;
    }
    QVector<ProbeResult> found;
    QString failure;
    if (probeInOneStep(resolved, &found, &failure)) {
        for (int k = 0; k < indexes.size(); ++k)
            results[indexes[k]] = found[k];
        return results;
    }
    // The step died: on one file of the batch, or on all. Each alone tells which.
    for (int k = 0; k < indexes.size(); ++k) {
        ProbeResult &result = results[indexes[k]];
        if (resolved.size() == 1 || control.cancelled()) {
            result.error = failure;
        } else if (probeInOneStep(QStringList{resolved[k]}, &found, &result.error)) {
            result = found.value(0);
        }
    }
    return results;
}

bool Resampling::probeInOneStep(const QStringList &resolved, QVector<ProbeResult> *results, QString *failure)
{
    const auto step = [&] {
        QJsonArray answers;
        for (const QString &path : resolved) {
            AudioFormat f;
            QString why;
            const bool ok = probeAudioFormat(path, &f, &why);
            QVariantMap map = f.toMap();
            map.insert(QStringLiteral("ok"), ok);
            map.insert(QStringLiteral("error"), why);
            answers.append(QJsonObject::fromVariantMap(map));
        }
        QVariantMap wanted;
        insertWanted(&wanted);
        QJsonObject reply = QJsonObject::fromVariantMap(wanted);
        reply.insert(QStringLiteral("results"), answers);
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    };
    const FileAccess access{resolved, QString()};
    QByteArray reply;
    if (!runner(access, step, &reply, failure))
        return false;
    // Any file of the batch that needed what this process had not loaded: all again.
    while (loadWantedForAnotherTry(reply)) {
        if (!runner(access, step, &reply, failure))
            return false;
    }
    const QJsonArray answers = QJsonDocument::fromJson(reply).object().value(QStringLiteral("results")).toArray();
    if (answers.size() != resolved.size()) {
        *failure = QStringLiteral("The decoder ended without an answer.");
        return false;
    }
    results->resize(answers.size());
    for (int k = 0; k < answers.size(); ++k) {
        const QVariantMap map = answers.at(k).toObject().toVariantMap();
        ProbeResult &result = (*results)[k];
        result.format = AudioFormat::fromMap(map);
        result.ok = map.value(QStringLiteral("ok")).toBool();
        result.error = map.value(QStringLiteral("error"), QStringLiteral("The decoder ended without an answer.")).toString();
    }
    return true;
}
