#pragma once

#include "audio/convertparams.h"

#include <QString>
#include <QtGlobal>

// What an input's header declares, as far as its sanity can be judged before decoding.
struct DeclaredInput
{
    double sampleRate = 0;
    unsigned channels = 0;
    quint64 lengthSamples = 0;    // over all channels; 0 when unknown
    unsigned bitsPerSample = 0;   // bits each stored sample takes
    bool uncompressed = false;    // PCM, float or law: the size follows from the length
    qint64 fileSize = 0;
};

// Sample rates, channel counts and lengths beyond these are damaged headers, not audio:
// libsox can spend forever building a filter for them.
constexpr double kMinSampleRate = 1;
constexpr double kMaxSampleRate = 10e6;
constexpr unsigned kMaxChannels = 64;
// libsox's rate filter grows with the ratio of the two rates: 2 Hz to 192 kHz takes
// 600 MiB. Real audio stays far below this ratio (8 kHz to 192 kHz is 24).
constexpr double kMaxRateRatio = 4096;

// Why a declared input cannot be converted, or an empty string when it looks sane.
QString declaredInputProblem(const DeclaredInput &input);

// Why the input's rate cannot be changed to the output's, or an empty string.
QString rateRatioProblem(double inputRate, double outputRate);

// Why the requested output format cannot be written, or an empty string.
QString outputParamsProblem(const ConvertParams &params);

// Checks that path names an existing regular local file and gives its absolute, resolved
// path, the only form handed to libsox: libsox runs a name starting with "|" as a shell
// command and downloads one that looks like a URL.
bool resolveInputPath(const QString &path, QString *resolved, QString *error);

// Why the output path cannot be written for this input (missing folder, the output is
// the input itself, the output is a folder), or an empty string.
QString outputPathProblem(const QString &resolvedInput, const QString &outputPath);
