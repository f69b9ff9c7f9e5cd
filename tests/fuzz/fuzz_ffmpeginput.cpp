// Arbitrary bytes as a file for FFmpeg's decoders, read to the end through the libsox
// handle that the converter's chain pulls from. Whatever the bytes, opening either fails
// with a reason or gives a sane format, every read hands over whole frames, and the
// handle closes cleanly.

#include "audio/ffmpeginput.h"
#include "fuzzcheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <sox.h>

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    QString error;
    sox_format_t *in = openFfmpegInput(path, &error);
    if (!in)
        return 0;
    FUZZ_CHECK(error.isEmpty());
    FUZZ_CHECK(isFfmpegInput(in));
    const AudioFormat format = ffmpegAudioFormat(in);
    FUZZ_CHECK(format.sampleRate > 0 && format.channels > 0);
    FUZZ_CHECK(in->signal.channels == format.channels);

    // At most a minute of 8 channels at 192 kHz: a damaged header may describe far more.
    std::vector<sox_sample_t> buffer(8192);
    quint64 total = 0;
    for (;;) {
        const size_t got = sox_read(in, buffer.data(), buffer.size());
        FUZZ_CHECK(got <= buffer.size());
        FUZZ_CHECK(got % in->signal.channels == 0);
        if (got == 0 || (total += got) > quint64(60) * 192000 * 8)
            break;
    }
    FUZZ_CHECK(in->olength == total || total > quint64(60) * 192000 * 8);
    for (const QString &warning : ffmpegDecodeWarnings(in))
        FUZZ_CHECK(warning.endsWith(QLatin1Char('.')));
    closeFfmpegInput(in);
    return 0;
}
