// The FFmpeg decoder module: opens a file with FFmpeg's libraries and serves its first
// audio stream through a libsox read handle (see ffmpeginput.h). Built as a module of its
// own and loaded by ffmpeginput.cpp on first use.

#include "audio/ffmpegapi.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sox.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// How much of the file's start the content check looks at.
constexpr int kProbeBytes = 1 << 20;

// The decoder behind one handle, kept in the handle's priv.
struct Decoder
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *swr = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int stream = -1;
    int rate = 0;
    int channels = 0;
    int swrFormat = -1;                // the sample format swr was set up for
    std::vector<sox_sample_t> pending; // decoded samples not yet handed to libsox
    std::size_t pendingAt = 0;
    bool flushing = false;             // the demuxer is done; the decoder gives what it holds
    bool ended = false;
    quint64 framesOut = 0;
    quint64 damagedPackets = 0;
    QString stoppedEarly;              // why decoding ended before the stream did
    quint64 declaredFrames = 0;        // the stream's length where the container states it; 0 if not
    AudioFormat info;
    QByteArray filename;

    ~Decoder()
    {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

const char kFileType[] = "ffmpeg";

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// FFmpeg's own messages go to the log, with the worker's other diagnostics.
void onAvLog(void *avcl, int level, const char *fmt, va_list vl)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(avcl, level, fmt, vl, line, sizeof line, &printPrefix);
    qDebug().noquote() << "ffmpeg:" << QString::fromLocal8Bit(line).trimmed();
}

void setUpLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(onAvLog); });
}

// The container format recognised from the file's first bytes alone: the name is not
// consulted, so an MP3 named ".wav" is an MP3. Formats recognised only weakly (random
// bytes resemble some raw stream now and then) are not taken. Like FFmpeg's own probe it
// starts small and looks further only while unsure: the probers of raw streams scan all
// they are given.
const AVInputFormat *formatByContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray read;
    for (int size = 4096;; size *= 16) {
        read += file.read(size - read.size());
        QByteArray head = read;
        const int length = head.size();
        if (length == 0)
            return nullptr;
        head.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
        AVProbeData probe{};
        probe.filename = "";
        probe.buf = reinterpret_cast<unsigned char *>(head.data());
        probe.buf_size = length;
        int score = 0;
        const AVInputFormat *format = av_probe_input_format3(&probe, 1, &score);
        if (format && score > AVPROBE_SCORE_RETRY)
            return format;
        if (length < size || size >= kProbeBytes)
            return nullptr;
    }
}

// A codec's name as people know it: "AAC", "ALAC", "Opus", "MP3", "PCM mu-law".
QString codecLabel(AVCodecID id)
{
    const AVCodecDescriptor *d = avcodec_descriptor_get(id);
    if (!d)
        return QStringLiteral("unknown");
    QString name = QString::fromUtf8(d->long_name ? d->long_name : d->name);
    for (const char *cut : {" (", " / "}) {
        const int at = name.indexOf(QLatin1String(cut));
        if (at > 0)
            name.truncate(at);
    }
    return name;
}

// The container's name as people know it, or empty for a bare stream of one codec
// (an MP3 or ADTS AAC file), where "MP3 in MP3" would say nothing.
QString containerLabel(const AVInputFormat *format, const QString &path)
{
    const QString name = QString::fromLatin1(format->name);
    static const char *const bare[] = {"mp3", "aac", "flac", "shn", "ac3", "eac3", "dts", "truehd",
                                       "amr", "gsm", "tta", "wv", "ape", "mpc", "mpc8", "tak", "wsaud"};
    for (const char *b : bare) {
        if (name == QLatin1String(b))
            return {};
    }
    if (name.startsWith(QLatin1String("mov,")))
        return QStringLiteral("MP4");
    if (name.startsWith(QLatin1String("matroska")))
        return QFileInfo(path).suffix().compare(QLatin1String("webm"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("WebM") : QStringLiteral("Matroska");
    if (name == QLatin1String("ogg"))
        return QStringLiteral("Ogg");
    if (name == QLatin1String("caf"))
        return QStringLiteral("CAF");
    return name.section(QLatin1Char(','), 0, 0).toUpper();
}

// Bits of each sample worth keeping: the codec's own for lossless audio, 24 for float
// samples (a float's mantissa), else the sample format's width.
unsigned precisionOf(const AVCodecParameters *par, AVSampleFormat sampleFormat)
{
    if (par->bits_per_raw_sample > 0 && par->bits_per_raw_sample <= 32)
        return unsigned(par->bits_per_raw_sample);
    switch (av_get_packed_sample_fmt(sampleFormat)) {
    case AV_SAMPLE_FMT_U8: return 8;
    case AV_SAMPLE_FMT_S16: return 16;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S64: return 32;
    default: return 24;
    }
}

bool isLossless(AVCodecID id)
{
    const AVCodecDescriptor *d = avcodec_descriptor_get(id);
    return d && (d->props & AV_CODEC_PROP_LOSSLESS) && !(d->props & AV_CODEC_PROP_LOSSY);
}

AudioFormat describe(const Decoder &d, const QString &path, unsigned precision, quint64 &declared)
{
    const AVStream *stream = d.format->streams[d.stream];
    AudioFormat f;
    f.sampleRate = d.rate;
    f.channels = unsigned(d.channels);
    f.bitsPerSample = isLossless(stream->codecpar->codec_id) ? precision : 0;
    f.viaFfmpeg = true;
    f.encoding = codecLabel(stream->codecpar->codec_id);
    f.fileType = containerLabel(d.format->iformat, path);
    double seconds = -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        seconds = double(stream->duration) * av_q2d(stream->time_base);
    else if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0)
        seconds = double(d.format->duration) / AV_TIME_BASE;
    if (seconds > 0) {
        f.durationSeconds = seconds;
        // A duration guessed from the bit rate is no claim that the stream can fall short of.
        if (d.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
            declared = quint64(seconds * d.rate + 0.5);
        f.lengthSamples = quint64(seconds * d.rate + 0.5) * unsigned(d.channels);
    }
    return f;
}

// Appends one decoded frame to the pending samples as libsox's 32-bit integers.
bool takeFrame(Decoder *d)
{
    AVFrame *frame = d->frame;
    if (frame->sample_rate != d->rate || frame->ch_layout.nb_channels != d->channels) {
        d->stoppedEarly = QStringLiteral("The input changes its sample rate or channel count after "
                                         "%1 frames: only those were converted.")
                              .arg(QLocale(QLocale::English).toString(d->framesOut));
        return false;
    }
    if (frame->format != d->swrFormat) {
        swr_free(&d->swr);
        AVChannelLayout layout;
        av_channel_layout_default(&layout, d->channels);
        // Same rate and layout in and out: swr only changes the sample format.
        if (swr_alloc_set_opts2(&d->swr, &layout, AV_SAMPLE_FMT_S32, d->rate, &layout,
                                AVSampleFormat(frame->format), d->rate, 0, nullptr) < 0
            || swr_init(d->swr) < 0) {
            av_channel_layout_uninit(&layout);
            d->stoppedEarly = QStringLiteral("The decoded samples could not be converted.");
            return false;
        }
        av_channel_layout_uninit(&layout);
        d->swrFormat = frame->format;
    }
    d->pending.resize(std::size_t(frame->nb_samples) * d->channels);
    auto *out = reinterpret_cast<uint8_t *>(d->pending.data());
    const int got = swr_convert(d->swr, &out, frame->nb_samples,
                                const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    d->pending.resize(got > 0 ? std::size_t(got) * d->channels : 0);
    d->pendingAt = 0;
    d->framesOut += quint64(std::max(got, 0));
    return true;
}

// Decodes until some samples are pending or the stream has ended.
bool decodeMore(Decoder *d)
{
    d->pending.clear();
    d->pendingAt = 0;
    while (!d->ended) {
        int rc = avcodec_receive_frame(d->codec, d->frame);
        if (rc == 0) {
            const bool ok = takeFrame(d);
            av_frame_unref(d->frame);
            if (!ok) {
                d->ended = true;
                return false;
            }
            if (!d->pending.empty())
                return true;
            continue;
        }
        if (rc == AVERROR_EOF || d->flushing) {
            d->ended = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN))
            ++d->damagedPackets;   // the decoder gave up on a block; go on with the next
        rc = av_read_frame(d->format, d->packet);
        if (rc < 0) {
            if (rc != AVERROR_EOF && !(d->format->pb && avio_feof(d->format->pb)))
                d->stoppedEarly = QStringLiteral("Reading the input failed after %1 frames (%2): "
                                                 "only those were converted.")
                                      .arg(QLocale(QLocale::English).toString(d->framesOut), avErrorText(rc));
            d->flushing = true;
            avcodec_send_packet(d->codec, nullptr);
            continue;
        }
        if (d->packet->stream_index == d->stream) {
            rc = avcodec_send_packet(d->codec, d->packet);
            if (rc < 0 && rc != AVERROR(EAGAIN))
                ++d->damagedPackets;
        }
        av_packet_unref(d->packet);
    }
    return false;
}

Decoder *decoderOf(sox_format_t *ft)
{
    return static_cast<Decoder *>(ft->priv);
}

// The handle's reader, called by libsox's sox_read: whole frames only.
size_t readSamples(sox_format_t *ft, sox_sample_t *buf, size_t len)
{
    Decoder *d = decoderOf(ft);
    len -= len % std::size_t(d->channels);
    std::size_t done = 0;
    while (done < len) {
        if (d->pendingAt == d->pending.size() && !decodeMore(d))
            break;
        const std::size_t n = std::min(len - done, d->pending.size() - d->pendingAt);
        std::memcpy(buf + done, d->pending.data() + d->pendingAt, n * sizeof(sox_sample_t));
        d->pendingAt += n;
        done += n;
    }
    return done;
}

bool openDecoder(Decoder *d, const QString &path, QString *error, bool *aboutTheFile)
{
    const AVInputFormat *container = formatByContent(path);
    if (!container)
        return false;   // not recognised: *error stays empty
    int rc = avformat_open_input(&d->format, d->filename.constData(), container, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("the file cannot be read as %1 (%2)")
                     .arg(QString::fromLatin1(container->long_name ? container->long_name : container->name),
                          avErrorText(rc));
        return false;
    }
    rc = avformat_find_stream_info(d->format, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("the file's streams cannot be read (%1)").arg(avErrorText(rc));
        return false;
    }
    // The first audio stream, as a phone video's sound; everything else is skipped unread.
    for (unsigned i = 0; i < d->format->nb_streams; ++i) {
        AVStream *s = d->format->streams[i];
        if (d->stream < 0 && s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            d->stream = int(i);
        else
            s->discard = AVDISCARD_ALL;
    }
    if (d->stream < 0) {
        *aboutTheFile = true;
        *error = QStringLiteral("the file holds no audio stream");
        return false;
    }
    const AVCodecParameters *par = d->format->streams[d->stream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        // A codec FFmpeg can name says what the file is; an unknown one (a damaged format
        // tag) does not, and the other reader's reason is kept.
        *aboutTheFile = par->codec_id != AV_CODEC_ID_NONE;
        *error = QStringLiteral("its audio is encoded as %1, which cannot be decoded")
                     .arg(codecLabel(par->codec_id));
        return false;
    }
    d->codec = avcodec_alloc_context3(codec);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->codec || !d->packet || !d->frame || avcodec_parameters_to_context(d->codec, par) < 0) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    rc = avcodec_open2(d->codec, codec, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("its %1 audio cannot be decoded (%2)")
                     .arg(codecLabel(par->codec_id), avErrorText(rc));
        return false;
    }
    d->rate = d->codec->sample_rate;
    d->channels = d->codec->ch_layout.nb_channels;
    if (d->rate <= 0 || d->channels <= 0) {
        *error = QStringLiteral("its audio stream declares no sample rate or no channels");
        return false;
    }
    return true;
}


sox_format_t *openHandle(const QString &path, QString *error, bool *aboutTheFile)
{
    setUpLogging();
    bool about = false;
    if (!aboutTheFile)
        aboutTheFile = &about;
    *aboutTheFile = false;
    auto d = std::make_unique<Decoder>();
    d->filename = QFile::encodeName(path);
    if (!openDecoder(d.get(), path, error, aboutTheFile))
        return nullptr;
    const unsigned precision = precisionOf(d->format->streams[d->stream]->codecpar, d->codec->sample_fmt);
    d->info = describe(*d, path, precision, d->declaredFrames);

    auto *ft = static_cast<sox_format_t *>(std::calloc(1, sizeof(sox_format_t)));
    if (!ft) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    ft->filename = d->filename.data();
    ft->filetype = const_cast<char *>(kFileType);
    ft->mode = 'r';
    ft->signal.rate = d->rate;
    ft->signal.channels = unsigned(d->channels);
    ft->signal.precision = precision;
    ft->signal.length = SOX_UNSPEC;   // declared durations of compressed streams are estimates
    sox_init_encodinginfo(&ft->encoding);
    ft->encoding.encoding = SOX_ENCODING_SIGN2;
    ft->encoding.bits_per_sample = 32;
    ft->handler.names = nullptr;
    ft->handler.read = readSamples;
    ft->priv = d.release();
    qDebug().noquote() << "decoding with FFmpeg:" << path;
    return ft;
}

void closeHandle(sox_format_t *handle)
{
    if (!handle)
        return;
    delete decoderOf(handle);
    std::free(handle);
}

bool isOwnHandle(const sox_format_t *handle)
{
    return handle && handle->handler.read == readSamples;
}

AudioFormat formatOf(const sox_format_t *handle)
{
    return static_cast<const Decoder *>(handle->priv)->info;
}

QStringList warningsOf(const sox_format_t *handle)
{
    const auto *d = static_cast<const Decoder *>(handle->priv);
    QStringList warnings;
    const QLocale english(QLocale::English);
    // Containers state lengths that include a codec's padding and preroll (an MP3's
    // last frame, WMA's preroll: up to 5 % of a one-second file), so a stream may end a
    // little before its stated length; more than 10 % short, beyond the damaged blocks
    // left out, it has lost its end.
    const quint64 leftOut = d->damagedPackets * quint64(std::max(d->codec->frame_size, 0));
    if (d->stoppedEarly.isEmpty() && d->declaredFrames > 0
        && d->framesOut + leftOut < d->declaredFrames * 0.9)
        warnings << QStringLiteral("The input ends early: %1 of %2 frames were converted.")
                        .arg(english.toString(d->framesOut), english.toString(d->declaredFrames));
    if (d->damagedPackets > 0)
        warnings << QStringLiteral("%1 damaged %2 of the input could not be decoded and %3 left out.")
                        .arg(QLocale(QLocale::English).toString(d->damagedPackets),
                             d->damagedPackets == 1 ? QStringLiteral("block") : QStringLiteral("blocks"),
                             d->damagedPackets == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    if (!d->stoppedEarly.isEmpty())
        warnings << d->stoppedEarly;
    return warnings;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const FfmpegApi *vtcFfmpegApi()
{
    static const FfmpegApi api{openHandle, closeHandle, isOwnHandle, formatOf, warningsOf};
    return &api;
}
