// Arbitrary bytes as an input file, converted through the worker's own request handling
// with the real libsox converter. Whatever the bytes, the output folder afterwards holds
// either nothing or one complete output file, and the reported outcome says which. The
// same file is then probed in a batch between a known WAV file and a missing one: the
// answer has one result per path, and the hostile file changes neither neighbour's.

#include "audio/resampling.h"
#include "worker/workerprotocol.h"
#include "worker/workerservice.h"
#include "fuzzcheck.h"
#include "wav/riffchunks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The extension that a file with these first bytes would carry, so that a damaged file
// reaches libsox as it would from a user: named for its format, not always detected by
// its magic. Bytes with no known magic go as ".wav".
QString extensionFor(const QByteArray &bytes)
{
    static const struct { const char *magic; const char *extension; } kinds[] = {
        {"FORM", "aiff"}, {".snd", "au"}, {"Creative", "voc"}, {"fLaC", "flac"}, {"OggS", "ogg"},
    };
    for (const auto &kind : kinds) {
        if (bytes.startsWith(kind.magic))
            return QString::fromLatin1(kind.extension);
    }
    return QStringLiteral("wav");
}

// The events the handler wrote, and the last one of the given kind among them.
WorkerEvent eventOf(int fd, WorkerEvent::Kind kind)
{
    QByteArray events;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        events.append(buffer, int(n));
    WorkerEvent found;
    for (const QByteArray &line : events.split('\n')) {
        const WorkerEvent event = decodeEvent(line);
        if (event.kind == kind)
            found = event;
    }
    return found;
}

// A complete output: the canonical header, whose sizes match the file's own size.
bool isCompleteOutput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const WavLayout layout = walkRiffChunks(file);
    return isCanonicalLayout(layout) && layout.dataSize == qint64(layout.declaredDataSize)
           && file.size() == 44 + qint64(layout.declaredDataSize) + (layout.declaredDataSize & 1);
}

// A WAV file of 4 frames, 11025 Hz, 2 channels, 16 bits.
QByteArray knownWav()
{
    QByteArray header("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    const auto le32 = [](quint32 v) {
        const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    header.replace(4, 4, le32(36 + 16));
    header += le32(11025) + le32(11025 * 4) + QByteArray("\x04\0\x10\0data", 8) + le32(16);
    return header + QByteArray(16, '\0');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The converter logs every refused file; at thousands of runs a second that is noise.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static Resampling converter;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString inputPath = dir.filePath(QStringLiteral("input.") + extensionFor(bytes));
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    QDir(outFolder).removeRecursively();
    QDir().mkpath(outFolder);
    {
        QFile input(inputPath);
        FUZZ_CHECK(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(input.write(bytes) == bytes.size());
    }

    ConvertParams params;
    params.sampleRate = 22050;
    params.channels = 2;
    params.bitsPerSample = 16;
    params.inputPath = inputPath;
    params.outputPath = outFolder + QStringLiteral("/output.wav");
    const QByteArray eventsPath = QFile::encodeName(dir.filePath(QStringLiteral("events")));
    const int events = ::open(eventsPath.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(events >= 0);
    handleWorkerRequest(encodeConvertRequest(params), events, converter);
    const WorkerEvent done = eventOf(events, WorkerEvent::Done);
    FUZZ_CHECK(::ftruncate(events, 0) == 0 && ::lseek(events, 0, SEEK_SET) == 0);
    const QString knownPath = dir.filePath(QStringLiteral("known.wav"));
    if (!QFileInfo::exists(knownPath)) {
        QFile known(knownPath);
        FUZZ_CHECK(known.open(QIODevice::WriteOnly));
        FUZZ_CHECK(known.write(knownWav()) == 44 + 16);
    }
    handleWorkerRequest(encodeProbeManyRequest({knownPath, inputPath, dir.filePath(QStringLiteral("gone.wav"))}),
                        events, converter);
    const WorkerEvent probed = eventOf(events, WorkerEvent::ProbedMany);
    ::close(events);
    QFile::remove(inputPath);

    FUZZ_CHECK(probed.results.size() == 3);
    FUZZ_CHECK(probed.results[0].ok && probed.results[0].format.sampleRate == 11025
               && probed.results[0].format.channels == 2);
    FUZZ_CHECK(!probed.results[2].ok && !probed.results[2].error.isEmpty());
    FUZZ_CHECK(probed.results[1].ok || !probed.results[1].error.isEmpty());

    FUZZ_CHECK(done.kind == WorkerEvent::Done);
    const QStringList left = QDir(outFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    if (done.outcome.converted()) {
        FUZZ_CHECK(done.outcome.reason().isEmpty());
        FUZZ_CHECK(left == QStringList{QStringLiteral("output.wav")});
        FUZZ_CHECK(isCompleteOutput(params.outputPath));
    } else {
        FUZZ_CHECK(!done.outcome.reason().isEmpty());
        FUZZ_CHECK(left.isEmpty());
    }
    return 0;
}
