#pragma once

#include "audio/targetformat.h"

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

// Sample rates and lengths beyond these (and channel counts beyond kMaxChannels) are
// damaged headers, not audio: libsox can spend forever building a filter for them.
constexpr double kMinInputRate = 1;
constexpr double kMaxInputRate = 10e6;
// libsox's rate filter grows with the ratio of the two rates: 2 Hz to 192 kHz takes
// 600 MiB. Real audio stays far below this ratio (8 kHz to 192 kHz is 24).
constexpr double kMaxRateRatio = 4096;

// Why a declared input cannot be converted, or an empty string when it looks sane.
QString declaredInputProblem(const DeclaredInput &input);

// Why the input's rate cannot be changed to the output's, or an empty string.
QString rateRatioProblem(double inputRate, double outputRate);
