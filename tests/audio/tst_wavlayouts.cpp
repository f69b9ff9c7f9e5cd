#include "audio/resampling.h"
#include "tests/support/audiofixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes a stereo 44.1 kHz WAV file in one PCM layout, with 200 frames of two sines whose
// integer values the script chooses itself, and beside it the raw signed 32-bit samples
// that a correct reading brings them to: the oracle.
const char kWriter[] = R"(
import math, struct, sys
path, raw, kind = sys.argv[1], sys.argv[2], sys.argv[3]
layouts = {
    # kind: (format tag, container bits, valid bits, extensible, fmt after data)
    '24 in 32 extensible': (1, 32, 24, True, False),
    '24 in 32 extensible, junk padding': (1, 32, 24, True, False),
    '20 in 24 extensible': (1, 24, 20, True, False),
    '12 in 16': (1, 16, 12, False, False),
    '10 in 16': (1, 16, 10, False, False),
    '20 in 24': (1, 24, 20, False, False),
    '24 in 32': (1, 32, 24, False, False),
    'fmt after data': (1, 16, 16, False, True),
    'float 64': (3, 64, 64, False, False),
    'float 64 extensible': (3, 64, 64, True, False),
}
tag, container, valid, ext, fmt_after = layouts[kind]
ch, rate, n = 2, 44100, 200
width = container // 8
align = width * ch
data, expected = b'', []
for i in range(n):
    for c in range(ch):
        x = math.sin(i * 0.05 + c) * 0.5
        if tag == 3:
            data += struct.pack('<d', x)
            expected.append(max(-2**31, min(2**31 - 1, round(x * 2**31))))
        else:
            v = int(round(x * (2**(valid - 1) - 1))) << (container - valid)
            junk = 0x5a if 'junk' in kind else 0
            data += ((v | junk) & ((1 << container) - 1)).to_bytes(width, 'little')
            expected.append(v << (32 - container))
if ext:
    guid = struct.pack('<H', tag) + b'\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71'
    fmt = struct.pack('<HHIIHHHHI', 0xFFFE, ch, rate, rate * align, align, container, 22, valid, 3) + guid
else:
    # A plain "fmt " chunk gives the valid bits; the block align gives the container.
    fmt = struct.pack('<HHIIHH', tag, ch, rate, rate * align, align, valid)
    if tag == 3:
        fmt += struct.pack('<H', 0)
fmt_chunk = b'fmt ' + struct.pack('<I', len(fmt)) + fmt
data_chunk = b'data' + struct.pack('<I', len(data)) + data
body = b'WAVE' + (data_chunk + fmt_chunk if fmt_after else fmt_chunk + data_chunk)
open(path, 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
open(raw, 'wb').write(b''.join(struct.pack('<i', v) for v in expected))
)";

} // namespace

// Every PCM layout that recorders and audio workstations write reads as the samples it
// holds: samples narrower than their container, WAVE_FORMAT_EXTENSIBLE with its valid
// bits, 64-bit float, and a "fmt " chunk after the data. libsox refuses some of them
// ("padded samples", no "fmt " before the data); FFmpeg's reader takes those.
class TstWavLayouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layouts_data();
    void layouts();

private:
    QTemporaryDir m_dir;
    Resampling m_converter;
};

void TstWavLayouts::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TstWavLayouts::layouts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("tolerance");   // in 32-bit steps: float samples round once

    QTest::addRow("24 valid bits in 4-byte extensible samples") << "24 in 32 extensible" << 0;
    QTest::addRow("24 valid bits in 4 bytes, the padding bits not zero") << "24 in 32 extensible, junk padding" << 0;
    QTest::addRow("20 valid bits in 3-byte extensible samples") << "20 in 24 extensible" << 0;
    QTest::addRow("12-bit samples in 2 bytes") << "12 in 16" << 0;
    QTest::addRow("10-bit samples in 2 bytes") << "10 in 16" << 0;
    QTest::addRow("20-bit samples in 3 bytes") << "20 in 24" << 0;
    QTest::addRow("24-bit samples in 4 bytes, not extensible") << "24 in 32" << 0;
    QTest::addRow("the fmt chunk after the data chunk") << "fmt after data" << 0;
    QTest::addRow("64-bit float") << "float 64" << 1;
    QTest::addRow("64-bit float, extensible") << "float 64 extensible" << 1;
}

// Catches a layout refused, read with the wrong scale (valid bits taken as the container's
// or the other way round), read from the wrong offset, or missing samples.
void TstWavLayouts::layouts()
{
    QFETCH(QString, kind);
    QFETCH(int, tolerance);

    const QString name = QString(kind).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString input = m_dir.filePath(name + QStringLiteral(".wav"));
    const QString oracle = m_dir.filePath(name + QStringLiteral(".raw"));
    QProcess writer;
    writer.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kWriter), input, oracle, kind});
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());

    ConvertParams p;
    p.inputPath = input;
    p.outputPath = m_dir.filePath(name + QStringLiteral(".out.wav"));
    p.sampleRate = 44100;
    p.channels = 2;
    p.bitsPerSample = 32;
    ConvertReport report;
    QCOMPARE(m_converter.convert(p, &report), int(kConverted));
    QVERIFY2(report.reason.isEmpty(), qPrintable(report.reason));
    QCOMPARE(report.warnings, QStringList());
    QCOMPARE(canonicalHeaderProblem(p.outputPath, 2, 44100, 32), QString());

    const WavReading reading = readWav(p.outputPath, oracle);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.samples, qint64(400));
    QCOMPARE(reading.oracleSamples, qint64(400));
    QVERIFY2(reading.maxDifference <= tolerance, qPrintable(QString::number(reading.maxDifference)));
}

QTEST_GUILESS_MAIN(TstWavLayouts)
#include "tst_wavlayouts.moc"
