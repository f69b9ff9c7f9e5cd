#include "audio/openinput.h"

#include "audio/ffmpeginput.h"
#include "audio/pcmwavinput.h"
#include "audio/soxformat.h"
#include "audio/soxruntime.h"

#include <QDebug>
#include <QFile>

#include <sox.h>

namespace {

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
        *reason = QStringLiteral("cannot open the input: %1")
                      .arg(why.isEmpty() ? QStringLiteral("not a known audio format") : why);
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
        *reason = QStringLiteral("the audio library could not start");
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
    const QString soxWhy = takeSoxFailure();
    if (openWithPcmWavReader(resolvedPath, input)) {
        qDebug().noquote() << "reading the WAV layout libsox refused:" << soxWhy;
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
        if (!soxWhy.isEmpty() && soxReadableExtensions().contains(input->format.fileType.toLower()))
            input->refusal = QStringLiteral("cannot open the input: %1").arg(soxWhy);
        return true;
    }
    // FFmpeg's reason when it says what the file is (it holds no audio, an unknown codec),
    // else libsox's, which knows its own formats' headers best.
    const QString why = ffmpegAboutTheFile || (soxWhy.isEmpty() && !ffmpegWhy.isEmpty()) ? ffmpegWhy
        : !soxWhy.isEmpty() ? soxWhy : QStringLiteral("not a known audio format");
    *reason = QStringLiteral("cannot open the input: %1").arg(why);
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
