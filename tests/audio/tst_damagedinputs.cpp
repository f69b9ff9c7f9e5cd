#include "audio/resampling.h"
#include "tests/support/audiofixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

enum class Damage {
    WavDataShorterThanDeclared,   // the data chunk claims a second, the file holds 250 frames
    FlacClaimsHours,              // STREAMINFO's total samples says 2^34
    FlacLosesSync,                // garbage over the middle of the frames
    M4aDamagedInTheMiddle,        // garbage over the middle of the AAC data
    M4aCutShort,                  // the file ends at 60 % of its length
};

QByteArray le32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray le16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Overwrites `length` bytes from the middle of the file with a fixed pattern.
QByteArray scrambleMiddle(QByteArray bytes, int length)
{
    const int start = bytes.size() / 2;
    for (int i = start; i < start + length && i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

// Damaged inputs convert what decodes, as the sox and ffmpeg command lines do, and the
// report says what was wrong instead of calling the file clean.
class TstDamagedInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void salvaged_data();
    void salvaged();
    void nothingDecodes_data();
    void nothingDecodes();

private:
    QTemporaryDir m_dir;
    QString m_source;   // 1 s of two tones, 44.1 kHz stereo 16-bit
    Resampling m_converter;
};

void TstDamagedInputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath(QStringLiteral("source.wav"));
    Tone tone;
    tone.seconds = 1;
    QCOMPARE(makeTone(m_source, tone), QString());
}

void TstDamagedInputs::salvaged_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("warning");   // a pattern the warnings must match, whole
    QTest::addColumn<QString>("oracle");    // "sox": the sox command's conversion must agree

    QTest::addRow("a WAV whose data chunk declares more than the file holds")
        << Damage::WavDataShorterThanDeclared
        << "The input ends early: 250 of 44,100 frames were converted\\." << "sox";
    QTest::addRow("a 3 KB FLAC whose header claims hours")
        << Damage::FlacClaimsHours
        << "The input ends early: 2,205 of 17,179,869,184 frames were converted\\." << "sox";
    QTest::addRow("a FLAC stream that loses sync")
        << Damage::FlacLosesSync
        << "Part of the input could not be decoded \\(.*LOST_SYNC.*\\); the rest was converted\\." << "sox";
    QTest::addRow("an M4A damaged in the middle")
        << Damage::M4aDamagedInTheMiddle
        << "\\d+ damaged blocks? of the input could not be decoded and (was|were) left out\\." << "";
    QTest::addRow("an M4A cut short")
        << Damage::M4aCutShort
        << "(The input ends early: [\\d,]+ of 44,100 frames were converted\\.)"
           "( \\d+ damaged blocks? of the input could not be decoded and (was|were) left out\\.)?" << "";
}

// Catches a damaged file refused although it holds audio, converted without a word about
// the damage, or converted into something other than what the sox command makes of it.
void TstDamagedInputs::salvaged()
{
    QFETCH(Damage, damage);
    QFETCH(QString, warning);
    QFETCH(QString, oracle);

    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QString input;
    switch (damage) {
    case Damage::WavDataShorterThanDeclared:
        input = m_dir.filePath(tag + QStringLiteral(".wav"));
        QVERIFY(writeFile(input, "RIFF" + le32(36 + 176400) + "WAVEfmt " + le32(16) + le16(1) + le16(2)
                                     + le32(44100) + le32(176400) + le16(4) + le16(16) + "data" + le32(176400)
                                     + readAll(m_source).mid(44, 1000)));
        break;
    case Damage::FlacClaimsHours: {
        input = m_dir.filePath(tag + QStringLiteral(".flac"));
        QCOMPARE(runSox({m_source, input, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0.05")}), QString());
        QByteArray bytes = readAll(input);
        // STREAMINFO follows "fLaC" and its 4-byte block header; the total sample count is
        // the low 36 bits of its bytes 13 to 17.
        const int at = 8 + 13;
        bytes[at] = char((bytes[at] & 0xf0) | 0x04);   // 2^34 samples
        for (int i = 1; i < 5; ++i)
            bytes[at + i] = 0;
        QVERIFY(writeFile(input, bytes));
        break;
    }
    case Damage::FlacLosesSync:
        input = m_dir.filePath(tag + QStringLiteral(".flac"));
        QCOMPARE(runSox({m_source, input}), QString());
        QVERIFY(writeFile(input, scrambleMiddle(readAll(input), 2000)));
        break;
    case Damage::M4aDamagedInTheMiddle:
    case Damage::M4aCutShort: {
        input = m_dir.filePath(tag + QStringLiteral(".m4a"));
        QCOMPARE(runFfmpeg({QStringLiteral("-i"), m_source, QStringLiteral("-c:a"), QStringLiteral("aac"),
                            QStringLiteral("-movflags"), QStringLiteral("+faststart"), input}), QString());
        const QByteArray bytes = readAll(input);
        QVERIFY(writeFile(input, damage == Damage::M4aCutShort ? bytes.left(bytes.size() * 6 / 10)
                                                                 : scrambleMiddle(bytes, 400)));
        break;
    }
    }

    const QString output = m_dir.filePath(tag + QStringLiteral(".out.wav"));
    ConvertParams p;
    p.inputPath = input;
    p.outputPath = output;
    p.sampleRate = 44100;
    p.channels = 2;
    p.bitsPerSample = 16;
    ConvertReport report;
    QCOMPARE(m_converter.convert(p, &report), int(kConverted));
    QVERIFY2(report.reason.isEmpty(), qPrintable(report.reason));
    const QString warnings = report.warnings.join(QLatin1Char(' '));
    QVERIFY2(QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(warning)).match(warnings).hasMatch(),
             qPrintable(warnings));
    QCOMPARE(report.toMap().value(QStringLiteral("warnings")).toStringList(), report.warnings);
    QCOMPARE(canonicalHeaderProblem(output, 2, 44100, 16), QString());

    const QString raw = output + QStringLiteral(".raw");
    if (oracle == QLatin1String("sox"))
        QCOMPARE(soxOracleRaw(input, raw, 44100, 2, 16), QString());
    const WavReading reading = readWav(output, oracle.isEmpty() ? QString() : raw);
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.samples > 0);
    if (!oracle.isEmpty()) {
        QCOMPARE(reading.samples, reading.oracleSamples);
        QCOMPARE(reading.maxDifference, qint64(0));
    }
}

void TstDamagedInputs::nothingDecodes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("firstBlock");   // where the damage starts: the first audio block
    QTest::addColumn<QString>("reason");

    // libsox opens this FLAC file's header and then finds no frame; FFmpeg, tried next,
    // finds none either: libsox's reason stands.
    QTest::addRow("a FLAC whose every frame is damaged")
        << "all-frames-damaged.flac" << QByteArray::fromHex("fff8")
        << "This FLAC file is damaged: part of its audio cannot be decoded.";
    QTest::addRow("an M4A whose every AAC block is damaged")
        << "all-blocks-damaged.m4a" << QByteArray("mdat")
        << "None of this file's audio could be decoded.";
}

// Catches a file that no decoder can read reported as converted (with an empty output),
// a failure worded as a conversion, or an existing output replaced.
void TstDamagedInputs::nothingDecodes()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, firstBlock);
    QFETCH(QString, reason);

    const QString input = m_dir.filePath(fileName);
    if (fileName.endsWith(QLatin1String(".flac")))
        QCOMPARE(runSox({m_source, input}), QString());
    else
        QCOMPARE(runFfmpeg({QStringLiteral("-i"), m_source, QStringLiteral("-c:a"), QStringLiteral("aac"),
                            QStringLiteral("-movflags"), QStringLiteral("+faststart"), input}), QString());
    QByteArray bytes = readAll(input);
    const int first = bytes.indexOf(firstBlock, 4);
    QVERIFY(first > 0);
    for (int i = first + firstBlock.size(); i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    QVERIFY(writeFile(input, bytes));
    const QString output = input + QStringLiteral(".out.wav");
    const QByteArray precious("an existing output that a failed conversion must not touch");
    QVERIFY(writeFile(output, precious));

    ConvertParams p;
    p.inputPath = input;
    p.outputPath = output;
    p.sampleRate = 44100;
    p.channels = 2;
    p.bitsPerSample = 16;
    ConvertReport report;
    QCOMPARE(m_converter.convert(p, &report), int(kFailed));
    QCOMPARE(report.reason, reason);
    QCOMPARE(report.warnings, QStringList());
    QCOMPARE(readAll(output), precious);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TstDamagedInputs)
#include "tst_damagedinputs.moc"
