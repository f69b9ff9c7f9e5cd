#include "audio/soxchain.h"

#include "audio/backgroundwriter.h"
#include "audio/convertreport.h"
#include "audio/directpcmwrite.h"
#include "audio/failurereason.h"
#include "audio/monomix.h"
#include "audio/soxruntime.h"
#include "audio/tpdfdither.h"
#include "wav/wav.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

#include <sox.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The dither's noise comes from libsox's global generator; starting it from the same seed
// for every file makes each file's output independent of what was converted before it.
// The sox command line starts it from 0 when asked to be repeatable (-R): with the same
// seed, our dithered samples are the ones it writes.
constexpr sox_int32_t kDitherSeed = 0;
constexpr qint64 kProgressIntervalMs = 50;

struct FlowWatch
{
    const ConvertControl *control = nullptr;
    const sox_format_t *out = nullptr;
    quint64 expectedSamples = 0;
    quint64 maxSamples = 0;   // what a WAV file can hold
    QElapsedTimer clock;
    // The first report comes one interval in: a file converted sooner says nothing before
    // it is done (for a worker, a line less to write and for its supervisor to read).
    qint64 lastReportMs = 0;
    bool cancelled = false;
    bool tooLarge = false;
};

int onFlow(sox_bool, void *data)
{
    auto *watch = static_cast<FlowWatch *>(data);
    if (watch->control->cancelled()) {
        watch->cancelled = true;
        return SOX_EOF;
    }
    if (watch->out->olength > watch->maxSamples) {
        watch->tooLarge = true;
        return SOX_EOF;
    }
    // With the length unknown (a stream recorded live) the fraction stays 0, but each
    // report still tells a supervisor's stall watch that the conversion is alive.
    if (watch->control->progress) {
        const qint64 now = watch->clock.elapsed();
        if (now - watch->lastReportMs >= kProgressIntervalMs) {
            watch->lastReportMs = now;
            watch->control->progress(watch->expectedSamples == 0 ? 0.0
                                     : qMin(1.0, double(watch->out->olength) / watch->expectedSamples));
        }
    }
    return SOX_SUCCESS;
}

QString soxFailureOr(const QString &fallback)
{
    const QString why = takeSoxFailure();
    return why.isEmpty() ? fallback : why;
}

// A handle's error in words: the system's text for an errno ("No space left on device"),
// else libsox's own message.
QString errorText(const sox_format_t *handle)
{
    const int code = handle->sox_errno;
    if (code > 0 && code < SOX_EHDR)
        return QString::fromLocal8Bit(std::strerror(code));
    return QString::fromLocal8Bit(handle->sox_errstr);
}

// Why decoding stopped. libsox's readers often leave a stale errno from an unrelated call
// ("No such file or directory") with no text of their own; only its own text and a real
// read error say something about the file.
QString decodeErrorText(const sox_format_t *handle)
{
    const QString text = QString::fromLocal8Bit(handle->sox_errstr).trimmed();
    const int code = handle->sox_errno;
    if (!text.isEmpty() && text != QString::fromLocal8Bit(std::strerror(code)))
        return text;
    if (code == EIO)
        return QString::fromLocal8Bit(std::strerror(code));
    return QStringLiteral("the audio data is damaged or ends early");
}

// Whether a decoder's error code is the disk's or the system's failing to read, rather than
// damaged data: a file cut off by such a failure is not the file, and no output is made.
bool isReadFailure(int code)
{
    return code == EIO || code == ENXIO || code == ENODEV || code == ESTALE || code == EBADF
        || code == ETIMEDOUT || code == ENOMEM;
}

// Adds one effect; libsox copies it into the chain, so the handle is freed here.
bool addEffect(sox_effects_chain_t *chain, const sox_effect_handler_t *handler, int argc,
               char *argv[], sox_signalinfo_t *signal, const sox_signalinfo_t *outSignal,
               QString *error)
{
    const char *name = handler->name;
    sox_effect_t *effect = sox_create_effect(handler);
    if (sox_effect_options(effect, argc, argv) != SOX_SUCCESS) {
        sox_delete_effect(effect);
        *error = QStringLiteral("the \"%1\" effect refused its options: %2")
                     .arg(QLatin1String(name), soxFailureOr(QStringLiteral("no details")));
        return false;
    }
    const int rc = sox_add_effect(chain, effect, signal, outSignal);
    qDebug().noquote() << name << rc;
    free(effect);
    if (rc != SOX_SUCCESS) {
        *error = QStringLiteral("the \"%1\" effect could not be set up: %2")
                     .arg(QLatin1String(name), soxFailureOr(QStringLiteral("no details")));
        return false;
    }
    return true;
}

// Adds one of libsox's own effects by name.
bool addEffect(sox_effects_chain_t *chain, const char *name, int argc, char *argv[],
               sox_signalinfo_t *signal, const sox_signalinfo_t *outSignal, QString *error)
{
    const sox_effect_handler_t *handler = sox_find_effect(name);
    if (!handler) {
        *error = QStringLiteral("the audio library has no \"%1\" effect").arg(QLatin1String(name));
        return false;
    }
    return addEffect(chain, handler, argc, argv, signal, outSignal, error);
}

// The depths that are dithered when the input holds more: 16 bits and fewer, as the sox
// command line dithers them. 24 and 32 bits keep the rounded samples.
constexpr unsigned kMostDitheredBits = 16;

bool buildChain(sox_effects_chain_t *chain, sox_format_t *in, sox_format_t *out,
                unsigned outputBits, QString *error)
{
    sox_signalinfo_t signal = in->signal;
    char *inArgs[] = {reinterpret_cast<char *>(in)};
    char *outArgs[] = {reinterpret_cast<char *>(out)};
    if (!addEffect(chain, "input", 1, inArgs, &signal, &in->signal, error))
        return false;
    // Channels are mixed down before resampling and added after it, as the sox command
    // line orders them: the rate filter then works on as few channels as possible, and
    // its overshoot on each input channel is mixed before it is clipped.
    const bool channelsFirst = out->signal.channels < in->signal.channels;
    const bool rateChanges = needsRateChange(in->signal.rate, out->signal.rate);
    const bool channelsChange = in->signal.channels != out->signal.channels;
    // To one channel with an effect that gives libsox's "channels" result in less time.
    if (channelsFirst
        && !(out->signal.channels == 1
                 ? addEffect(chain, monoMixEffect(), 0, nullptr, &signal, &out->signal, error)
                 : addEffect(chain, "channels", 0, nullptr, &signal, &out->signal, error)))
        return false;
    if (rateChanges && !addEffect(chain, "rate", 0, nullptr, &signal, &out->signal, error))
        return false;
    if (channelsChange && !channelsFirst
        && !addEffect(chain, "channels", 0, nullptr, &signal, &out->signal, error))
        return false;
    // Fewer bits than the input's precision: dither instead of truncating, with an effect
    // that gives libsox's "dither" result in less time. Only where the samples hold bits
    // to take away ("-a"): digital silence stays silent.
    if (outputBits <= kMostDitheredBits && outputBits < in->signal.precision) {
        char whereNeeded[] = "-a";
        char *ditherArgs[] = {whereNeeded};
        if (!addEffect(chain, tpdfDitherEffect(), 1, ditherArgs, &signal, &out->signal, error))
            return false;
    }
    return addEffect(chain, "output", 1, outArgs, &signal, &out->signal, error);
}

// Whether the chain's dither was applied to any sample.
bool ditheredAny(const sox_effects_chain_t *chain)
{
    for (size_t i = 0; i < chain->length; ++i) {
        for (size_t flow = 0; flow < chain->effects[i][0].flows; ++flow) {
            if (tpdfDitheredSamples(&chain->effects[i][flow]) > 0)
                return true;
        }
    }
    return false;
}

// Below this many bytes of output the file is written before a second thread would start.
constexpr quint64 kBackgroundWriteFrom = quint64(4) << 20;

sox_format_t *openTemporaryForWriting(const ConvertParams &p, const QString &path, int descriptor,
                                      bool inBackground, BackgroundWriter **writer, QString *error)
{
    const FileIdentity identity = identityOfDescriptor(descriptor);
    // libsox opens its output by name, truncating it. Through /proc/self/fd it opens the
    // very file we created, whatever has since been put at its name (a link to a user's
    // file would otherwise be followed and that file emptied); without /proc, by name.
    const QByteArray viaDescriptor = "/proc/self/fd/" + QByteArray::number(descriptor);
    const QByteArray openPath = ::access(viaDescriptor.constData(), W_OK) == 0
        ? viaDescriptor : QFile::encodeName(path);
    sox_signalinfo_t signal{};
    signal.rate = p.sampleRate;
    signal.channels = p.channels;
    signal.precision = p.bitsPerSample;
    sox_encodinginfo_t encoding{};
    sox_init_encodinginfo(&encoding);   // sets the reverse_* options to "the format's default"
    encoding.opposite_endian = sox_false;
    // WAV's 8-bit samples are unsigned; every wider depth is signed.
    encoding.encoding = p.bitsPerSample == 8 ? SOX_ENCODING_UNSIGNED : SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = p.bitsPerSample;

    // "wavpcm" never writes WAVE_FORMAT_EXTENSIBLE: its header is the canonical 44 bytes.
    errno = 0;
    sox_format_t *out = sox_open_write(openPath.constData(), &signal, &encoding, "wavpcm",
                                       nullptr, nullptr);
    const int openErrno = errno;
    if (!out) {
        *error = QStringLiteral("Cannot write the temporary file %1: %2.")
                     .arg(path, soxFailureOr(QStringLiteral("no details")));
        return nullptr;
    }
    // libsox writes the header as it opens the file and carries on when that fails: the
    // bytes it counted say whether all 44 went out.
    if (out->tell_off != 44) {
        *error = QStringLiteral("cannot write the output: %1")
                     .arg(openErrno ? QString::fromLocal8Bit(std::strerror(openErrno))
                                    : QStringLiteral("its header could not be written"));
        sox_close(out);
        return nullptr;
    }
    // Whichever way libsox opened it, it must be the file we created ourselves.
    if (!out->fp || identityOfDescriptor(fileno(static_cast<FILE *>(out->fp))) != identity) {
        sox_close(out);
        *error = QStringLiteral("the temporary file %1 was replaced by another file").arg(path);
        return nullptr;
    }
    writePcmWavDirectly(out);
    skipFlushOnClose(fileno(static_cast<FILE *>(out->fp)));
    // libsox writes through out->fp; when no thread can start, it writes as it opened it.
    if (inBackground) {
        auto *fp = static_cast<FILE *>(out->fp);
        *writer = BackgroundWriter::takeOver(&fp);
        out->fp = fp;
    }
    return out;
}

} // namespace

bool needsRateChange(double inputRate, double outputRate)
{
    return std::fabs(inputRate - outputRate) > 1.0;
}

ChainRunResult runSoxChain(sox_format_t *in, const ConvertParams &params, const QString &tempPath,
                           int tempDescriptor, quint64 expectedSamples,
                           const ConvertControl &control)
{
    ChainRunResult outcome;
    outcome.result = kFailed;
    sox_globals_t *globals = sox_get_globals();
    globals->repeatable = sox_true;
    globals->ranqd1 = kDitherSeed;

    // Valid until sox_close below closes its stream.
    BackgroundWriter *writer = nullptr;
    const quint64 expectedBytes = expectedSamples * (params.bitsPerSample / 8);
    sox_format_t *out = openTemporaryForWriting(params, tempPath, tempDescriptor,
                                                expectedSamples == 0 || expectedBytes >= kBackgroundWriteFrom,
                                                &writer, &outcome.reason);
    if (!out)
        return outcome;

    sox_effects_chain_t *chain = sox_create_effects_chain(&in->encoding, &out->encoding);
    const bool built = buildChain(chain, in, out, params.bitsPerSample, &outcome.reason);

    FlowWatch watch;
    watch.control = &control;
    watch.out = out;
    watch.expectedSamples = expectedSamples;
    watch.maxSamples = kMaxWavPayload / (params.bitsPerSample / 8);
    watch.clock.start();
    int flowResult = SOX_EOF;
    in->sox_errno = 0;
    if (built) {
        clearSoxFailure();
        flowResult = sox_flow_effects(chain, onFlow, &watch);
    }
    outcome.clippedSamples = sox_effects_clips(chain) + out->clips;
    outcome.dithered = ditheredAny(chain);
    sox_delete_effects_chain(chain);

    outcome.samplesWritten = out->olength;
    int writeErrno = out->sox_errno;
    QString writeError = errorText(out);
    // libsox ignores the result of its final fclose; flush first to see a full disk.
    if (!writeErrno && std::fflush(static_cast<FILE *>(out->fp)) != 0) {
        writeErrno = errno;
        writeError = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!writeErrno && writer) {
        writeErrno = writer->waitUntilWritten();
        if (writeErrno)
            writeError = QString::fromLocal8Bit(std::strerror(writeErrno));
    }
    const int closeResult = sox_close(out);

    if (!built)
        return outcome;
    if (watch.cancelled) {
        outcome.result = kCancelled;
        outcome.reason = QStringLiteral("The conversion was cancelled.");
    } else if (watch.tooLarge) {
        outcome.reason = QStringLiteral("The output would hold more samples than a WAV file can (4 GiB).");
    } else if (writeErrno || closeResult != SOX_SUCCESS) {
        outcome.reason = QStringLiteral("Cannot write the output: %1.")
                             .arg(writeErrno ? writeError : soxFailureOr(QStringLiteral("write error")));
    } else if (in->sox_errno && (in->olength == 0 || isReadFailure(in->sox_errno))) {
        const QString libraryText = decodeErrorText(in);
        qDebug().noquote() << "cannot decode the input:" << libraryText;
        FailureContext context;
        context.stage = FailureContext::Decoding;
        context.inputPath = QString::fromLocal8Bit(in->filename);
        context.fileType = QString::fromLatin1(in->filetype);
        context.messages = QStringList{libraryText} + takeSoxMessages();
        outcome.reason = plainFailureReason(context);
    } else if (flowResult != SOX_SUCCESS) {
        outcome.reason = QStringLiteral("The conversion stopped: %1.")
                             .arg(soxFailureOr(QStringLiteral("the audio library reported an error")));
    } else {
        // A decoder that complained after it gave samples (a FLAC stream that lost sync and
        // found it again): what it decoded is converted, and the complaint goes with it.
        if (in->sox_errno)
            outcome.inputError = decodeErrorText(in);
        outcome.result = kConverted;
        outcome.reason.clear();
    }
    return outcome;
}
