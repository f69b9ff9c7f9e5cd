#include "audio/aiffcheck.h"

#include <QFile>
#include <QtEndian>

namespace {

// A chunk as a user can be told about it: by its four-letter name when that is text.
QString chunkCalled(const QByteArray &id)
{
    for (const char c : id) {
        if (c < 0x20 || c > 0x7e)
            return QStringLiteral("a chunk with an unreadable name");
    }
    return QStringLiteral("its \"%1\" chunk").arg(QString::fromLatin1(id));
}

} // namespace

QString aiffHeaderProblem(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    const QByteArray form = device.read(12);
    if (form.size() < 12 || !form.startsWith("FORM")
        || (form.mid(8, 4) != "AIFF" && form.mid(8, 4) != "AIFC"))
        return {};
    const qint64 size = device.size();
    const QString kind = form.mid(8, 4) == "AIFC" ? QStringLiteral("AIFF-C") : QStringLiteral("AIFF");
    qint64 offset = 12;
    // Chunks up to the sound data: a truncated file legitimately cuts the sound data short,
    // but a chunk before it that claims more than the file holds is a damaged header.
    while (offset + 8 <= size) {
        if (!device.seek(offset))
            return {};
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            return {};
        const QByteArray id = header.left(4);
        if (id == "SSND")
            return {};
        const quint32 chunkSize = qFromBigEndian<quint32>(header.constData() + 4);
        if (qint64(chunkSize) > size - offset - 8)
            return QStringLiteral("This %1 file is damaged: %2 declares %3 bytes, more than the file "
                                  "holds.")
                .arg(kind, chunkCalled(id), QString::number(chunkSize));
        offset += 8 + qint64(chunkSize) + (chunkSize & 1);
    }
    // No sound data at all: libsox would refuse the file, after spinning for as long as a
    // minute over the header that the file's size no longer holds.
    return QStringLiteral("This %1 file is cut short: it ends before its sound data.").arg(kind);
}

QString aiffHeaderProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return aiffHeaderProblem(file);
}
