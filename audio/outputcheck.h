#pragma once

#include <QString>

// Why the output path cannot be written for this input (missing folder, the output is
// the input itself, the output is a folder), or an empty string.
QString outputPathProblem(const QString &resolvedInput, const QString &outputPath);
