// Whole conversions compared byte for byte with the sox command line's on the same file:
// the order in which channels are mixed and rates changed, which depths are dithered, and
// digital silence that must stay silent.

#include "audio/resampling.h"
#include "tests/support/audiofixtures.h"
#include "tests/support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <utility>

namespace {


// Index of the first byte that differs, or -1 when the two are the same.
int firstDifference(const QByteArray &a, const QByteArray &b)
{
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : n;
}

} // namespace

class TstSoxAgreement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameBytesAsSox_data();
    void sameBytesAsSox();

private:
    QTemporaryDir m_dir;
    Resampling m_converter;
};

void TstSoxAgreement::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TstSoxAgreement::sameBytesAsSox_data()
{
    QTest::addColumn<QStringList>("inFormat");     // the input's format, as sox options
    QTest::addColumn<QStringList>("inSound");      // the effects sox makes it with
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("outChannels");
    QTest::addColumn<int>("outBits");
    QTest::addColumn<QStringList>("soxEffects");   // empty: the plain command line decides
    QTest::addColumn<bool>("dithered");
    QTest::addColumn<bool>("silent");              // every output sample is digital silence

    using Input = std::pair<QStringList, QStringList>;
    const Input loudThree{QStringList{"-r", "48000", "-c", "3", "-b", "24"},
                            QStringList{"synth", "0.5", "square", "300", "square", "410", "square", "520", "gain", "-0.5"}};
    const Input stereo48k24{QStringList{"-r", "48000", "-c", "2", "-b", "24"},
                            QStringList{"synth", "0.5", "sine", "440", "sine", "1250", "gain", "-3"}};
    const Input mono16k{QStringList{"-r", "16000", "-c", "1", "-b", "16"},
                          QStringList{"synth", "0.5", "square", "700", "gain", "-1"}};
    const Input floatStereo{QStringList{"-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32"},
                            QStringList{"synth", "0.3", "sine", "300", "sine", "3000", "gain", "-2"}};
    const Input silence24{QStringList{"-r", "48000", "-c", "2", "-b", "24"},
                            QStringList{"trim", "0", "0.4"}};
    const Input silenceFloat{QStringList{"-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32"},
                               QStringList{"trim", "0", "0.3"}};
    // Silence, a tone, silence, again: the dither must stop and start again with the sound.
    const Input gaps{QStringList{"-r", "48000", "-c", "2", "-b", "24"},
                       QStringList{"synth", "0.2", "sine", "300", "sine", "520", "pad", "0.2", "0.2", "repeat", "1"}};

    QTest::addRow("three loud channels mixed to stereo before resampling")
        << loudThree.first << loudThree.second << 44100 << 2 << 16 << QStringList() << true << false;
    QTest::addRow("stereo 48 kHz 24-bit mixed to mono, then 8 kHz 16-bit")
        << stereo48k24.first << stereo48k24.second << 8000 << 1 << 16 << QStringList() << true << false;
    QTest::addRow("stereo 48 kHz 24-bit mixed to mono 8 kHz 8-bit")
        << stereo48k24.first << stereo48k24.second << 8000 << 1 << 8 << QStringList() << true << false;
    QTest::addRow("mono 16 kHz resampled before becoming stereo 24-bit")
        << mono16k.first << mono16k.second << 44100 << 2 << 24 << QStringList() << false << false;
    QTest::addRow("float to 24 bits is rounded, not dithered")
        << floatStereo.first << floatStereo.second << 44100 << 2 << 24 << QStringList() << false << false;
    QTest::addRow("float resampled to 24 bits is rounded, not dithered")
        << floatStereo.first << floatStereo.second << 48000 << 1 << 24 << QStringList() << false << false;
    QTest::addRow("float to 32 bits is not dithered")
        << floatStereo.first << floatStereo.second << 22050 << 2 << 32 << QStringList() << false << false;
    QTest::addRow("silent float stays silent at 24 bits")
        << silenceFloat.first << silenceFloat.second << 48000 << 2 << 24 << QStringList() << false << true;
    // The sox command line dithers silence into noise; its dither's own "-a" mode, which
    // dithers only samples that hold bits to take away, is the oracle for silence.
    QTest::addRow("silence stays silent at 16 bits")
        << silence24.first << silence24.second << 48000 << 2 << 16 << QStringList{"dither", "-a"} << false << true;
    QTest::addRow("silence stays silent resampled to 16 bits")
        << silence24.first << silence24.second << 44100 << 2 << 16 << QStringList{"rate", "44100", "dither", "-a"} << false << true;
    QTest::addRow("silence stays silent mixed to mono 8 kHz 8-bit")
        << silence24.first << silence24.second << 8000 << 1 << 8 << QStringList{"channels", "1", "rate", "8000", "dither", "-a"} << false << true;
    QTest::addRow("silence between tones at 16 bits")
        << gaps.first << gaps.second << 48000 << 2 << 16 << QStringList{"dither", "-a"} << true << false;
    QTest::addRow("silence between tones resampled to 16 bits")
        << gaps.first << gaps.second << 44100 << 2 << 16 << QStringList{"rate", "44100", "dither", "-a"} << true << false;
    QTest::addRow("silence between tones mixed to mono 8 kHz 8-bit")
        << gaps.first << gaps.second << 8000 << 1 << 8 << QStringList{"channels", "1", "rate", "8000", "dither", "-a"} << true << false;
}

// Catches effects in the wrong order, dither where sox adds none (or none where it adds
// it), noise added to silence, and noise that does not restart as sox's does.
void TstSoxAgreement::sameBytesAsSox()
{
    QFETCH(QStringList, inFormat);
    QFETCH(QStringList, inSound);
    QFETCH(int, outRate);
    QFETCH(int, outChannels);
    QFETCH(int, outBits);
    QFETCH(QStringList, soxEffects);
    QFETCH(bool, dithered);
    QFETCH(bool, silent);

    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString in = m_dir.filePath(tag + QStringLiteral("-in.wav"));
    const QString out = m_dir.filePath(tag + QStringLiteral("-out.wav"));
    const QString oracle = m_dir.filePath(tag + QStringLiteral("-sox.raw"));
    QCOMPARE(runSox(QStringList{"-R", "-n"} + inFormat + QStringList{in} + inSound), QString());

    // -R: sox's dither starts its generator from the same seed every time.
    QStringList soxArgs{"-R", in, "-t", "raw", "-e", outBits == 8 ? "unsigned" : "signed", "-b",
                        QString::number(outBits)};
    if (soxEffects.isEmpty())
        soxArgs << "-r" << QString::number(outRate) << "-c" << QString::number(outChannels) << oracle;
    else
        soxArgs << oracle << soxEffects;
    QCOMPARE(runSox(soxArgs), QString());

    ConvertParams p;
    p.inputPath = in;
    p.outputPath = out;
    p.sampleRate = quint32(outRate);
    p.channels = quint8(outChannels);
    p.bitsPerSample = quint8(outBits);
    ConvertReport report;
    QCOMPARE(m_converter.convert(p, &report), int(kConverted));
    QCOMPARE(report.reason, QString());
    QCOMPARE(report.dithered, dithered);
    QCOMPARE(canonicalHeaderProblem(out, outChannels, outRate, outBits), QString());

    const QByteArray ours = readAll(out).mid(44);
    const QByteArray theirs = readAll(oracle);
    QVERIFY(theirs.size() > 1000);
    const int at = firstDifference(ours, theirs);
    QVERIFY2(at < 0, qPrintable(QStringLiteral("sox wrote %1 bytes, we %2; first difference at byte %3")
                                    .arg(theirs.size()).arg(ours.size()).arg(at)));
    const char zero = outBits == 8 ? char(0x80) : char(0);
    const bool allZero = std::all_of(ours.cbegin(), ours.cend(), [zero](char c) { return c == zero; });
    QCOMPARE(allZero, silent);
}

QTEST_GUILESS_MAIN(TstSoxAgreement)
#include "tst_soxagreement.moc"
