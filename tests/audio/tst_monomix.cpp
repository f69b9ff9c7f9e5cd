// The mix to one channel against libsox's own "channels" effect on the same samples.

#include "audio/monomix.h"
#include "audio/soxruntime.h"
#include "tests/support/audiofixtures.h"
#include "tests/support/effectchain.h"
#include "tests/support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sox.h>

#include <cstdlib>

namespace {

using MixResult = EffectRun;

// Mixes a file to one 32-bit channel through input -> the given effect -> output.
MixResult mixFile(const QString &from, const QString &to, const sox_effect_handler_t *mix)
{
    return runThroughEffect(from, to, mix, {}, 1, 32);
}

} // namespace

class TestMonoMix : public QObject
{
    Q_OBJECT

private slots:
    void matchesLibsoxChannels_data();
    void matchesLibsoxChannels();
};

void TestMonoMix::matchesLibsoxChannels_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("synth");   // what sox generates, after the output file

    // Full-scale noise, for every rounding case, and square waves with every channel at
    // the same extreme, for the largest sums.
    const QStringList noise{"synth", "1", "whitenoise", "gain", "3"};
    const QStringList squares{"synth", "0.3", "square", "100", "square", "100", "square", "100", "square", "100",
                              "square", "100", "square", "100", "square", "100", "square", "100", "gain", "6"};
    for (int channels : {2, 3, 5, 6, 8}) {
        QTest::addRow("%d channels of loud noise", channels) << channels << noise;
        QTest::addRow("%d channels of the same square past full scale", channels) << channels << squares;
    }
}

// Catches a different weighting, order of summing, rounding or clipping from libsox's.
void TestMonoMix::matchesLibsoxChannels()
{
    QFETCH(int, channels);
    QFETCH(QStringList, synth);
    ensureSoxInitialised();
    QVERIFY(soxReady());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.wav");
    QCOMPARE(runSox(QStringList{"-R", "-n", "-r", "8000", "-c", QString::number(channels), "-b", "32", in}
                    + synth), QString());

    const MixResult theirs = mixFile(in, dir.filePath("theirs.wav"), sox_find_effect("channels"));
    const MixResult ours = mixFile(in, dir.filePath("ours.wav"), monoMixEffect());
    QCOMPARE(theirs.error, QString());
    QCOMPARE(ours.error, QString());
    QCOMPARE(ours.clips, theirs.clips);
    const QByteArray expected = readAll(dir.filePath("theirs.wav"));
    QVERIFY(expected.size() > 44 + 4 * 2000);
    QVERIFY(readAll(dir.filePath("ours.wav")) == expected);
}

QTEST_GUILESS_MAIN(TestMonoMix)
#include "tst_monomix.moc"
