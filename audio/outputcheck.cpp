/*
 * Checks an output path against its resolved input before anything is written. It returns the
 * first problem found, in the order below, as a lowercase phrase, or an empty string when the path
 * may be written.
 */
#include "audio/outputcheck.h"

#include "audio/fileidentity.h"

#include <QFileInfo>

QString outputPathProblem(const QString &resolvedInput, const QString &outputPath)
{
    if (outputPath.isEmpty())
        return QStringLiteral("no output file was given");
    const QFileInfo out(outputPath);
    if (out.fileName().isEmpty())
        return QStringLiteral("the output path %1 names no file").arg(outputPath);
    const QFileInfo folder(out.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the output folder %1 does not exist").arg(folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("the output folder %1 is not a folder").arg(folder.filePath());
    if (out.isDir())
        return QStringLiteral("the output path %1 is a folder").arg(outputPath);
    // The two paths are compared through fileKey, not as text.
    if (fileKey(outputPath) == fileKey(resolvedInput))
        return QStringLiteral("the output %1 is the input file itself").arg(outputPath);
    return {};
}
