#pragma once

// Helpers for tests that convert through the real worker executable: audio made with the
// sox command line, a recorder of one Core's reports, and checks of outputs.

#include "core/core.h"
#include "tests/support/audiofixtures.h"
#include "tests/support/files.h"
#include "wav/riffchunks.h"
#include "wav/wav.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

namespace realworker {

inline QString workerPath()
{
    return QStringLiteral(VTC_APP_DIR "/vesk-tarnel-worker");
}

// A Core converting through real worker processes that are taken for hung after 10 s.
inline std::unique_ptr<Core> makeCore(int parallelism = 1)
{
    return std::make_unique<Core>(Core::workerFactory(workerPath(), 10000), parallelism);
}

constexpr int kBatchTimeoutMs = 120000;

// Sample frames in a complete output file (16-bit stereo unless told otherwise).
inline qint64 framesIn(const QString &path, int bytesPerFrame = 4)
{
    return (QFileInfo(path).size() - 44) / bytesPerFrame;
}

// A tone of the given length, as the sox command line writes it; the format follows the
// extension.
inline QString makeTone(const QString &path, double seconds, int rate = 8000, int channels = 1)
{
    Tone tone;
    tone.rate = rate;
    tone.channels = channels;
    tone.seconds = seconds;
    return ::makeTone(path, tone);
}

// A 16-bit PCM WAV file of silence, `seconds` long, made in an instant: the samples are a
// hole in a sparse file, which costs no disk and reads as zeros. For conversions that must
// take a while.
inline QString makeSparseWav(const QString &path, int seconds, int rate, int channels)
{
    const quint32 dataSize = quint32(seconds) * quint32(rate) * quint32(channels) * 2;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    const QByteArray header = canonicalWavHeader(quint16(channels), quint32(rate), 16, dataSize);
    if (file.write(header) != header.size() || !file.resize(header.size() + qint64(dataSize)))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// The command fields of a batch: target format, output folder, suffix, inputs.
inline QStringList batchFields(const QString &outputFolder, const QStringList &inputs,
                               int rate = 22050, int channels = 2, int bits = 16,
                               const QString &suffix = QString())
{
    return QStringList{QStringLiteral("$DoConvert"), QString::number(rate), QString::number(channels),
                       QString::number(bits), QStringLiteral("0"), outputFolder, suffix}
           + inputs;
}

// Why a file is not a complete output of the converter (the canonical 44-byte header whose
// sizes match the file), or an empty string.
inline QString incompleteOutput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be opened").arg(path);
    const WavLayout layout = walkRiffChunks(file);
    if (!isCanonicalLayout(layout))
        return QStringLiteral("%1 has no canonical header: %2").arg(path, layout.error);
    const qint64 expected = 44 + qint64(layout.declaredDataSize) + (layout.declaredDataSize & 1);
    if (file.size() != expected)
        return QStringLiteral("%1 holds %2 bytes, its header announces %3")
            .arg(path).arg(file.size()).arg(expected);
    return {};
}

// Records one Core's reports: each file's outcome, in the order they came.
class BatchRecorder : public QObject
{
    Q_OBJECT
public:
    explicit BatchRecorder(Core *core, QObject *parent = nullptr)
        : QObject(parent), ends(core, &Core::sgWait)
    {
        connect(core, &Core::sgFileOutcome, this, [this](const QString &f, const FileOutcome &outcome) {
            const QString status = outcome.toMap().value(QStringLiteral("status")).toString();
            add(f, status);
            if (status == QLatin1String("failed"))
                reasons.insert(f, outcome.reason());
        });
        connect(core, &Core::sgCommandFailed, this, [this](const QString &r) { commandErrors.append(r); });
        connect(core, &Core::sgResampStarted, this, [this](const QString &f) { started.append(f); });
        connect(core, &Core::sgProgress, this, [this](const QString &, double) { ++progressReports; });
    }

    // Waits until `batches` batches have ended (sgWait(false) each time).
    bool waitForEnd(int batches, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (batchesEnded() < batches && timer.elapsed() < timeoutMs)
            ends.wait(int(qMin<qint64>(1000, timeoutMs - timer.elapsed() + 1)));
        return batchesEnded() >= batches;
    }

    int batchesEnded() const
    {
        return int(std::count_if(ends.begin(), ends.end(),
                                 [](const QList<QVariant> &args) { return !args.at(0).toBool(); }));
    }

    QStringList files(const QString &outcome) const
    {
        QStringList list;
        for (const auto &entry : order) {
            if (entry.second == outcome)
                list.append(entry.first);
        }
        return list;
    }

    QString outcomeOf(const QString &file) const { return outcomes.value(file); }

    QVector<QPair<QString, QString>> order;   // (file, outcome) as reported
    QHash<QString, QString> outcomes;
    QHash<QString, QString> reasons;
    QStringList commandErrors;
    QStringList started;
    int progressReports = 0;
    int duplicates = 0;   // files reported more than once

private:
    void add(const QString &file, const QString &outcome)
    {
        if (outcomes.contains(file))
            ++duplicates;
        outcomes.insert(file, outcome);
        order.append({file, outcome});
    }

    QSignalSpy ends;
};

} // namespace realworker
