#include "audio/openinput.h"

#include "audio/aiffcheck.h"
#include "audio/failurereason.h"
#include "audio/ffmpeginput.h"
#include "audio/pcmwavinput.h"
#include "audio/soxformat.h"
#include "audio/soxruntime.h"

#include <QDebug>
#include <QFile>

#include <sox.h>

namespace {

// FFmpeg's side says "the file holds no audio stream" or "its audio is encoded as ...":
// the same sentence style as every other reason ("This file holds no audio stream.").
QString ffmpegSentence(const QString &why)
{
    if (why.isEmpty())
        return QStringLiteral("This file is not in an audio format that can be recognised.");
    QString text = why;
    if (text.startsWith(QLatin1String("the file ")))
        text = QStringLiteral("This file ") + text.mid(9);
    else if (text.startsWith(QLatin1String("its ")))
        text = QStringLiteral("This file's ") + text.mid(4);
    else
        text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

bool openWithPcmWavReader(const QString &resolvedPath, OpenInput *input)
{
    sox_format_t *handle = openPcmWavInput(resolvedPath);
    if (!handle)
        return false;
    input->handle = handle;
    input->format = pcmWavAudioFormat(handle);
    input->reader = OpenInput::PcmWav;
    return true;
}

} // namespace

bool openInputWithFfmpeg(const QString &resolvedPath, OpenInput *input, QString *reason)
{
    QString why;
    sox_format_t *handle = openFfmpegInput(resolvedPath, &why);
    if (!handle) {
        *reason = ffmpegSentence(why);
        return false;
    }
    input->handle = handle;
    input->format = ffmpegAudioFormat(handle);
    input->reader = OpenInput::Ffmpeg;
    return true;
}

bool openInput(const QString &resolvedPath, OpenInput *input, QString *reason)
{
    *input = OpenInput();
    if (!soxReady()) {
        *reason = QStringLiteral("The audio library could not start.");
        return false;
    }
    // An AIFF header that would hang libsox's reader never reaches it.
    const QString damaged = aiffHeaderProblem(resolvedPath);
    if (!damaged.isEmpty()) {
        *reason = damaged;
        return false;
    }
    // libsox misreads samples narrower than their containers: those go to our reader first.
    if (isPaddedPcmWav(resolvedPath) && openWithPcmWavReader(resolvedPath, input))
        return true;
    clearSoxFailure();
    sox_format_t *handle = sox_open_read(QFile::encodeName(resolvedPath).constData(), nullptr, nullptr, nullptr);
    if (handle) {
        input->handle = handle;
        input->format = audioFormatOf(handle);
        return true;
    }
    // libsox without its format plug-ins refuses what it reads with them: the file is
    // decoded again once they are loaded, and the readers below must not take it first.
    if (wantSoxPlugins()) {
        clearSoxFailure();
        *reason = QStringLiteral("This file needs libsox's format plug-ins, which are not loaded.");
        return false;
    }
    // Every message libsox gave while it tried, for the log and for one plain sentence.
    FailureContext context;
    context.stage = FailureContext::Opening;
    context.inputPath = resolvedPath;
    context.messages = takeSoxMessages();
    clearSoxFailure();
    const bool soxSpoke = !context.messages.isEmpty();
    if (soxSpoke)
        qDebug().noquote() << "libsox:" << context.messages.join(QStringLiteral("; "));
    const QString soxWhy = plainFailureReason(context);
    if (openWithPcmWavReader(resolvedPath, input)) {
        qDebug().noquote() << "reading the WAV layout libsox refused";
        return true;
    }
    QString ffmpegWhy;
    bool ffmpegAboutTheFile = false;
    handle = openFfmpegInput(resolvedPath, &ffmpegWhy, &ffmpegAboutTheFile);
    if (handle) {
        input->handle = handle;
        input->format = ffmpegAudioFormat(handle);
        input->reader = OpenInput::Ffmpeg;
        // libsox's refusal speaks of the file only where the container is one of its own
        // formats (a WAV file); for any other its words are about the name.
        if (soxSpoke && soxReadableExtensions().contains(input->format.fileType.toLower()))
            input->refusal = soxWhy;
        return true;
    }
    // FFmpeg's reason when it says what the file is (it holds no audio, an unknown codec),
    // else libsox's, which knows its own formats' headers best.
    *reason = ffmpegAboutTheFile || (!soxSpoke && !ffmpegWhy.isEmpty()) ? ffmpegSentence(ffmpegWhy) : soxWhy;
    return false;
}

void closeInput(OpenInput *input)
{
    if (!input->handle)
        return;
    switch (input->reader) {
    case OpenInput::Libsox: sox_close(input->handle); break;
    case OpenInput::PcmWav: closePcmWavInput(input->handle); break;
    case OpenInput::Ffmpeg: closeFfmpegInput(input->handle); break;
    }
    input->handle = nullptr;
}

QStringList readableExtensions()
{
    QStringList extensions = soxReadableExtensions();
    for (const QString &extension : ffmpegExtraExtensions()) {
        if (!extensions.contains(extension))
            extensions << extension;
    }
    extensions.sort();
    return extensions;
}
