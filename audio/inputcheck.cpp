#include "audio/inputcheck.h"

#include "audio/aiffcheck.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <sys/stat.h>

QString declaredInputProblem(const DeclaredInput &in)
{
    if (!std::isfinite(in.sampleRate) || in.sampleRate < kMinSampleRate || in.sampleRate > kMaxSampleRate)
        return QStringLiteral("The file declares a sample rate of %1 Hz, which no audio can have.")
            .arg(in.sampleRate, 0, 'g', 12);
    if (in.channels == 0 || in.channels > kMaxChannels)
        return QStringLiteral("The file declares %1 channels; audio can have 1 to %2.")
            .arg(in.channels).arg(kMaxChannels);
    if (in.uncompressed && in.bitsPerSample > 0 && in.lengthSamples > 0) {
        // Whole bytes per stored sample, in floating point so that no length overflows.
        const double needed = double(in.lengthSamples) * double((in.bitsPerSample + 7) / 8);
        if (needed > double(in.fileSize))
            return QStringLiteral("The file declares %1 samples, more than its %2 bytes can hold: "
                                  "it is truncated or damaged.")
                .arg(in.lengthSamples).arg(in.fileSize);
    }
    return {};
}

QString rateRatioProblem(double inputRate, double outputRate)
{
    if (inputRate <= 0 || outputRate <= 0)
        return {};
    if (qMax(inputRate, outputRate) / qMin(inputRate, outputRate) > kMaxRateRatio)
        return QStringLiteral("Changing the sample rate from %1 Hz to %2 Hz is too large a step.")
            .arg(inputRate, 0, 'g', 12).arg(outputRate, 0, 'g', 12);
    return {};
}

QString outputParamsProblem(const ConvertParams &p)
{
    if (p.bitsPerSample != 8 && p.bitsPerSample != 16 && p.bitsPerSample != 24 && p.bitsPerSample != 32)
        return QStringLiteral("%1 bits per sample cannot be written: choose 8, 16, 24 or 32.")
            .arg(p.bitsPerSample);
    if (p.channels == 0 || p.channels > kMaxChannels)
        return QStringLiteral("%1 output channels cannot be written: choose 1 to %2.")
            .arg(p.channels).arg(kMaxChannels);
    if (p.sampleRate < kMinSampleRate || p.sampleRate > kMaxSampleRate)
        return QStringLiteral("An output sample rate of %1 Hz cannot be written.").arg(p.sampleRate);
    return {};
}

bool resolveInputPath(const QString &path, QString *resolved, QString *error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("No input file was given.");
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("This is a folder or a device, not a regular file.");
        return false;
    }
    if (info.size() == 0) {
        *error = QStringLiteral("The file is empty.");
        return false;
    }
    const QString canonical = info.canonicalFilePath();
    // Paths reach libsox as 8-bit file names; a name that does not survive the round trip
    // would open some other file or none.
    if (canonical.isEmpty() || QFile::decodeName(QFile::encodeName(canonical)) != canonical) {
        *error = QStringLiteral("The file's name cannot be passed to the decoder.");
        return false;
    }
    const QString damaged = aiffHeaderProblem(canonical);
    if (!damaged.isEmpty()) {
        *error = damaged;
        return false;
    }
    *resolved = canonical;
    return true;
}

namespace {

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0
        || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QString outputPathProblem(const QString &resolvedInput, const QString &outputPath)
{
    if (outputPath.isEmpty())
        return QStringLiteral("No output file was given.");
    const QFileInfo out(outputPath);
    if (out.fileName().isEmpty())
        return QStringLiteral("The output path %1 names no file.").arg(outputPath);
    const QFileInfo folder(out.absolutePath());
    if (!folder.exists())
        return QStringLiteral("The output folder %1 does not exist.").arg(folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("The output folder %1 is not a folder.").arg(folder.filePath());
    if (out.isDir())
        return QStringLiteral("The output path %1 is a folder.").arg(outputPath);
    if (out.absoluteFilePath() == resolvedInput || sameFile(resolvedInput, outputPath))
        return QStringLiteral("The output %1 is the input file itself.").arg(outputPath);
    return {};
}
