/*
 * Builds test fixtures with outside tools: sox makes tone files and an undithered reference
 * conversion, python3's wave module reads back what the converter wrote, and a byte-level check
 * judges the 44-byte WAV header. Each helper that returns a QString gives an empty string on
 * success and a message on failure, so tests can compare its result with QString(). All tool calls
 * go through run(), which waits up to two minutes and turns a timeout, a crash or a non-zero exit
 * into that message. readWav hands the reader script to python3 and maps its one line of JSON onto
 * a WavReading.
 */
#include "tests/support/audiofixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

namespace {

// Starts program and blocks until it ends. stdout is captured only when output is given, and it is
// read before the exit check, so a failing run still fills it.
QString run(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, args);
    // A program that cannot start also ends up here, because waitForFinished returns false for it;
    // errorString then says why.
    if (!process.waitForFinished(120000))
        return QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
    if (output)
        *output = process.readAllStandardOutput();
    // A crash counts as a failure even when its exit code happens to be 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
    return {};
}

// Decodes both files' samples to integers and compares them sample by sample.
const char kPythonReader[] = R"(
import json, sys, wave
path, oracle = sys.argv[1], sys.argv[2]
try:
    w = wave.open(path, 'rb')
except Exception as e:
    print(json.dumps({'error': str(e)})); sys.exit(0)
ch, sw, fr, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
a = w.readframes(n)
def decode(buf):
    if sw == 1:
        return [x - 128 for x in buf]
    return [int.from_bytes(buf[i:i + sw], 'little', signed=True) for i in range(0, len(buf) - len(buf) % sw, sw)]
da = decode(a)
r = {'channels': ch, 'sampleWidth': sw, 'rate': fr, 'frames': n, 'samples': len(da),
     'peak': max((abs(x) for x in da), default=0)}
if oracle:
    db = decode(open(oracle, 'rb').read())
    r['oracleSamples'] = len(db)
    r['maxDifference'] = max((abs(x - y) for x, y in zip(da, db)), default=0)
    signal = sum(float(y) * y for y in db)
    noise = sum(float(x - y) * (x - y) for x, y in zip(da, db))
    import math
    r['snrDb'] = 999.0 if noise == 0 else (10 * math.log10(signal / noise) if signal > 0 else -999.0)
print(json.dumps(r))
)";

// Each channel gets one sine, and the channels cycle through these six values, so channels 0 and 6
// of a seven-channel tone share a value.
const char *const kFrequencies[] = {"300", "450", "600", "750", "900", "1050"};

} // namespace

QString runSox(const QStringList &args)
{
    return run(QStringLiteral("sox"), args);
}

QString runFfmpeg(const QStringList &args)
{
    // These flags always come first: no banner, no reading of stdin, errors only, and -y so an
    // existing output is overwritten instead of causing a prompt.
    return run(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                           QStringLiteral("error"), QStringLiteral("-y")} + args);
}

// For the default Tone the command is: -n -r 44100 -c 2 -b 16 path synth 0.1 sine 300 sine 450 vol
// 0.5. Setting bits to 0 or leaving encoding empty leaves that choice to sox.
QString makeTone(const QString &path, const Tone &tone)
{
    QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(tone.rate),
                     QStringLiteral("-c"), QString::number(tone.channels)};
    if (tone.bits > 0)
        args << QStringLiteral("-b") << QString::number(tone.bits);
    if (!tone.encoding.isEmpty())
        args << QStringLiteral("-e") << tone.encoding;
    args << path << QStringLiteral("synth") << QString::number(tone.seconds);
    for (int c = 0; c < tone.channels; ++c)
        args << QStringLiteral("sine") << QLatin1String(kFrequencies[c % 6]);
    args << QStringLiteral("vol") << QStringLiteral("0.5");
    return runSox(args);
}

QString soxOracleRaw(const QString &input, const QString &rawOutput, int rate, int channels, int bits)
{
    // -D turns dither off so the reference is deterministic. 8-bit raw output is unsigned, which
    // matches the reader script's mapping of 8-bit samples to signed by subtracting 128.
    return runSox({QStringLiteral("-D"), input, QStringLiteral("-t"), QStringLiteral("raw"),
                   QStringLiteral("-e"), bits == 8 ? QStringLiteral("unsigned") : QStringLiteral("signed"),
                   QStringLiteral("-b"), QString::number(bits), QStringLiteral("-r"), QString::number(rate),
                   QStringLiteral("-c"), QString::number(channels), rawOutput});
}

WavReading readWav(const QString &path, const QString &oracleRaw)
{
    WavReading r;
    QByteArray out;
    // The reader prints an unreadable file's error as JSON and exits 0, so a non-empty error at
    // this point means python3 itself failed. The JSON error is picked up below.
    r.error = run(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kPythonReader), path, oracleRaw}, &out);
    if (!r.error.isEmpty())
        return r;
    // Keys absent from the JSON read as 0. That covers the oracle's fields when oracleRaw is
    // empty, and every numeric field after an open error.
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    r.error = o.value(QStringLiteral("error")).toString();
    r.channels = o.value(QStringLiteral("channels")).toInt();
    r.sampleWidth = o.value(QStringLiteral("sampleWidth")).toInt();
    r.rate = o.value(QStringLiteral("rate")).toInt();
    r.frames = qint64(o.value(QStringLiteral("frames")).toDouble());
    r.samples = qint64(o.value(QStringLiteral("samples")).toDouble());
    r.oracleSamples = qint64(o.value(QStringLiteral("oracleSamples")).toDouble());
    r.maxDifference = qint64(o.value(QStringLiteral("maxDifference")).toDouble());
    r.peak = qint64(o.value(QStringLiteral("peak")).toDouble());
    r.snrDb = o.value(QStringLiteral("snrDb")).toDouble();
    return r;
}

QString canonicalHeaderProblem(const QString &path, int channels, int rate, int bits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open %1").arg(path);
    // Reads at most 44 bytes, while size is the whole file's length, used by the length checks
    // below.
    const QByteArray h = file.read(44);
    const qint64 size = file.size();
    if (h.size() < 44)
        return QStringLiteral("only %1 bytes").arg(size);
    auto u32 = [&](int at) { return qint64(qFromLittleEndian<quint32>(h.constData() + at)); };
    auto u16 = [&](int at) { return int(qFromLittleEndian<quint16>(h.constData() + at)); };
    // Bytes per frame: 2 channels of 16 bits give 4, so at 44100 Hz the byte rate at offset 28
    // must be 176400.
    const int align = channels * bits / 8;
    const qint64 data = u32(40);
    QStringList wrong;
    if (h.left(4) != "RIFF" || h.mid(8, 4) != "WAVE" || h.mid(12, 4) != "fmt " || h.mid(36, 4) != "data")
        wrong << QStringLiteral("tags");
    if (u32(16) != 16 || u16(20) != 1)
        wrong << QStringLiteral("fmt size %1 / format %2").arg(u32(16)).arg(u16(20));
    if (u16(22) != channels || u32(24) != rate || u16(34) != bits)
        wrong << QStringLiteral("%1 ch %2 Hz %3 bits").arg(u16(22)).arg(u32(24)).arg(u16(34));
    if (u16(32) != align || u32(28) != qint64(rate) * align)
        wrong << QStringLiteral("block align %1 byte rate %2").arg(u16(32)).arg(u32(28));
    // The RIFF size counts everything after its own first 8 bytes.
    if (u32(4) != size - 8)
        wrong << QStringLiteral("RIFF size %1 for a file of %2 bytes").arg(u32(4)).arg(size);
    // An odd data size is followed by one pad byte: data 3 means a file of 44 + 3 + 1 = 48 bytes.
    if (44 + data + (data & 1) != size)
        wrong << QStringLiteral("data size %1 for a file of %2 bytes").arg(data).arg(size);
    // With align 4, a data size of 6 is reported here even when its length check passes.
    if (data % align)
        wrong << QStringLiteral("data size %1 is not whole frames").arg(data);
    // Several problems are joined with semicolons, and no problems give an empty string.
    return wrong.join(QStringLiteral("; "));
}
