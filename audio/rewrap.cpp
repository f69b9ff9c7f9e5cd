#include "audio/rewrap.h"

#include "audio/tempfile.h"
#include "wav/riffchunks.h"
#include "wav/wav.h"

#include <QFile>

namespace {

constexpr qint64 kCopyBlock = 1 << 20;

QString formatText(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    return QStringLiteral("format %1, %2 channels, %3 Hz, %4 bits").arg(tag).arg(channels).arg(rate).arg(bits);
}

QString checkLayout(const WavLayout &layout, const WavTarget &target, qint64 expectedPayload)
{
    if (!layout.ok)
        return QStringLiteral("the converted audio cannot be read back: %1").arg(layout.error);
    if (layout.formatTag != 1 || layout.channels != target.channels
        || layout.sampleRate != target.sampleRate || layout.bitsPerSample != target.bits)
        return QStringLiteral("the converted audio is %1 where %2 was asked for")
            .arg(formatText(layout.formatTag, layout.channels, layout.sampleRate, layout.bitsPerSample),
                 formatText(1, target.channels, target.sampleRate, target.bits));
    if (quint64(qMax(layout.dataSize, expectedPayload)) > kMaxWavPayload)
        return QStringLiteral("the output would hold %1 bytes of samples, more than a WAV file can "
                              "(4 GiB)").arg(qMax(layout.dataSize, expectedPayload));
    if (expectedPayload >= 0 && layout.dataSize != expectedPayload)
        return QStringLiteral("the temporary file holds %1 bytes of samples where %2 were written "
                              "(is the disk full?)").arg(layout.dataSize).arg(expectedPayload);
    return {};
}

bool rewriteInPlace(QFile &file, const QByteArray &header, qint64 payload, QString *error)
{
    const qint64 pad = payload & 1;
    const qint64 size = 44 + payload + pad;
    // A complete temporary file already has its final size. Truncating a file to its own
    // size is not free: the file system waits for its last block to finish being written
    // out, so it is only done when something follows the samples.
    const bool ok = file.seek(0) && file.write(header) == header.size()
        && (!pad || (file.seek(44 + payload) && file.write("\0", 1) == 1))
        && (file.size() == size || file.resize(size)) && file.flush();
    if (!ok)
        *error = QStringLiteral("cannot write the output: %1").arg(file.errorString());
    return ok;
}

// Moves the payload down to just behind the 44-byte header, inside the same file, when
// libsox put other chunks or a longer "fmt " chunk in front of it. The data never starts
// before byte 44 (12 bytes of RIFF header, at least 24 of "fmt ", 8 of "data"), so copying
// forward block by block never overwrites bytes that are still to be read.
bool moveDataDown(QFile &file, qint64 offset, qint64 payload, QString *error)
{
    QByteArray block(int(qMin(kCopyBlock, qMax<qint64>(payload, 1))), Qt::Uninitialized);
    for (qint64 done = 0; done < payload;) {
        const qint64 want = qMin<qint64>(payload - done, block.size());
        if (!file.seek(offset + done) || file.read(block.data(), want) != want) {
            *error = QStringLiteral("cannot read the converted audio: %1").arg(file.errorString());
            return false;
        }
        if (!file.seek(44 + done) || file.write(block.constData(), want) != want) {
            *error = QStringLiteral("cannot write the output: %1").arg(file.errorString());
            return false;
        }
        done += want;
    }
    return true;
}

} // namespace

bool completeTemporaryWav(QFile &tempFile, const WavTarget &target, qint64 expectedPayload,
                          quint64 *payloadBytes, QString *error)
{
    tempFile.unsetError();
    const WavLayout layout = walkRiffChunks(tempFile);
    // A file we have just written that reads back wrong: a failed read says more than
    // what the bytes look like.
    if (!layout.ok && tempFile.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read the converted audio: %1").arg(tempFile.errorString());
        return false;
    }
    *error = checkLayout(layout, target, expectedPayload);
    if (!error->isEmpty())
        return false;

    const qint64 payload = layout.dataSize;
    const QByteArray header = canonicalWavHeader(target.channels, target.sampleRate, target.bits,
                                                 quint32(payload));
    *payloadBytes = quint64(payload);
    // Not expected from libsox's "wavpcm" writer, which writes the canonical header itself;
    // handled in the same file so that no second temporary file is ever needed.
    if (!isCanonicalLayout(layout) && !moveDataDown(tempFile, layout.dataOffset, payload, error))
        return false;
    return rewriteInPlace(tempFile, header, payload, error);
}

bool publishTemporaryWav(QFile &tempFile, const QString &outputPath, QString *error)
{
    // The name is renamed, not the open file: make sure the name still means this file.
    if (identityOfPath(tempFile.fileName()) != identityOfDescriptor(tempFile.handle())) {
        *error = QStringLiteral("the temporary file %1 was replaced by another file").arg(tempFile.fileName());
        return false;
    }
    return moveIntoPlace(&tempFile, outputPath, error);
}

bool finishTemporaryWav(QFile &tempFile, const WavTarget &target, qint64 expectedPayload,
                        const QString &outputPath, quint64 *payloadBytes, QString *error)
{
    return completeTemporaryWav(tempFile, target, expectedPayload, payloadBytes, error)
        && publishTemporaryWav(tempFile, outputPath, error);
}
