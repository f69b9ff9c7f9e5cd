#pragma once

#include <QString>
#include <QStringList>

// Helpers shared by the audio tests: fixtures made with the sox command line and an
// independent reading of what the converter wrote (python3's wave module).

// Runs sox with args; returns an empty string on success, else what went wrong.
QString runSox(const QStringList &args);

// Runs ffmpeg quietly with args (overwriting its output); empty string on success.
QString runFfmpeg(const QStringList &args);

// A short multi-tone file: one sine per channel, at half scale.
struct Tone
{
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    QString encoding;          // sox -e value, e.g. "floating-point"; empty for sox's default
    double seconds = 0.1;
};
QString makeTone(const QString &path, const Tone &tone);

// The sox command line's own conversion of input, without dither, as raw little-endian
// samples (unsigned for 8 bits, signed otherwise): the oracle for decoded samples.
QString soxOracleRaw(const QString &input, const QString &rawOutput, int rate, int channels, int bits);

// What python3's wave module reads from a WAV file, and how its samples compare with an
// oracle's raw samples when one is given.
struct WavReading
{
    QString error;             // empty when python could read the file
    int channels = 0;
    int sampleWidth = 0;       // bytes
    int rate = 0;
    qint64 frames = 0;
    qint64 samples = 0;        // decoded samples over all channels
    qint64 oracleSamples = 0;
    qint64 maxDifference = 0;  // largest absolute sample difference, in output steps
    qint64 peak = 0;           // largest absolute sample value
    double snrDb = 0;          // the oracle's power over that of the difference (999: identical)
};
WavReading readWav(const QString &path, const QString &oracleRaw = QString());

// What is wrong with the file's first 44 bytes as the canonical header of a file with
// these channels, rate and bits and of exactly the file's length; empty when nothing.
QString canonicalHeaderProblem(const QString &path, int channels, int rate, int bits);
