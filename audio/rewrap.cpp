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
        return QStringLiteral("The output would hold %1 bytes of samples, more than a WAV file can "
                              "(4 GiB).").arg(qMax(layout.dataSize, expectedPayload));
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
        *error = QStringLiteral("Cannot write the output: %1.").arg(file.errorString());
    return ok;
}

bool streamInto(QFile &from, qint64 offset, qint64 payload, QFile &to, QString *error)
{
    QByteArray block(int(qMin(kCopyBlock, qMax<qint64>(payload, 1))), Qt::Uninitialized);
    if (!from.seek(offset)) {
        *error = QStringLiteral("cannot read the converted audio: %1").arg(from.errorString());
        return false;
    }
    for (qint64 left = payload; left > 0;) {
        const qint64 n = from.read(block.data(), qMin<qint64>(left, block.size()));
        if (n <= 0) {
            *error = QStringLiteral("cannot read the converted audio: %1").arg(from.errorString());
            return false;
        }
        if (to.write(block.constData(), n) != n) {
            *error = QStringLiteral("Cannot write the output: %1.").arg(to.errorString());
            return false;
        }
        left -= n;
    }
    return true;
}

bool writeStreamed(QFile &tempFile, const QByteArray &header, const WavLayout &layout,
                   const QString &outputPath, QString *error)
{
    QFile out;
    if (!createTemporaryBeside(outputPath, &out, error))
        return false;
    const qint64 payload = layout.dataSize;
    bool ok = out.write(header) == header.size();
    if (!ok)
        *error = QStringLiteral("Cannot write the output: %1.").arg(out.errorString());
    ok = ok && streamInto(tempFile, layout.dataOffset, payload, out, error);
    if (ok && (payload & 1) && out.write("\0", 1) != 1) {
        *error = QStringLiteral("Cannot write the output: %1.").arg(out.errorString());
        ok = false;
    }
    if (ok && !out.flush()) {
        *error = QStringLiteral("Cannot write the output: %1.").arg(out.errorString());
        ok = false;
    }
    out.close();
    ok = ok && renameOver(out.fileName(), outputPath, error);
    if (!ok)
        QFile::remove(out.fileName());
    return ok;
}

} // namespace

bool finishTemporaryWav(QFile &tempFile, const WavTarget &target, qint64 expectedPayload,
                        const QString &outputPath, quint64 *payloadBytes, QString *error)
{
    const WavLayout layout = walkRiffChunks(tempFile);
    *error = checkLayout(layout, target, expectedPayload);
    if (!error->isEmpty())
        return false;

    const qint64 payload = layout.dataSize;
    const QByteArray header = canonicalWavHeader(target.channels, target.sampleRate, target.bits,
                                                 quint32(payload));
    *payloadBytes = quint64(payload);
    if (!isCanonicalLayout(layout)) {
        if (!writeStreamed(tempFile, header, layout, outputPath, error))
            return false;
        tempFile.close();
        QFile::remove(tempFile.fileName());
        return true;
    }
    if (!rewriteInPlace(tempFile, header, payload, error))
        return false;
    // The name is renamed, not the open file: make sure the name still means this file.
    if (identityOfPath(tempFile.fileName()) != identityOfDescriptor(tempFile.handle())) {
        *error = QStringLiteral("the temporary file %1 was replaced by another file").arg(tempFile.fileName());
        return false;
    }
    tempFile.close();
    return renameOver(tempFile.fileName(), outputPath, error);
}
