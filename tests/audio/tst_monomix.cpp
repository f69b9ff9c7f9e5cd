// The mix to one channel against libsox's own "channels" effect on the same samples.

#include "audio/monomix.h"
#include "audio/soxruntime.h"
#include "tests/support/audiofixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sox.h>

#include <cstdlib>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct MixResult
{
    QString error;
    quint64 clips = 0;
};

// Mixes a file to one 32-bit channel through input -> the given effect -> output.
MixResult mixFile(const QString &from, const QString &to, const sox_effect_handler_t *mix)
{
    MixResult result;
    sox_format_t *in = sox_open_read(QFile::encodeName(from).constData(), nullptr, nullptr, nullptr);
    if (!in)
        return {QStringLiteral("cannot open ") + from};
    sox_signalinfo_t outSignal = in->signal;
    outSignal.channels = 1;
    outSignal.precision = 32;
    sox_encodinginfo_t encoding{};
    sox_init_encodinginfo(&encoding);
    encoding.encoding = SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = 32;
    sox_format_t *out = sox_open_write(QFile::encodeName(to).constData(), &outSignal, &encoding,
                                       "wavpcm", nullptr, nullptr);
    if (!out) {
        sox_close(in);
        return {QStringLiteral("cannot write ") + to};
    }
    sox_effects_chain_t *chain = sox_create_effects_chain(&in->encoding, &out->encoding);
    sox_signalinfo_t signal = in->signal;
    const sox_effect_handler_t *handlers[] = {sox_find_effect("input"), mix, sox_find_effect("output")};
    char *inArgs[] = {reinterpret_cast<char *>(in)};
    char *outArgs[] = {reinterpret_cast<char *>(out)};
    char **args[] = {inArgs, nullptr, outArgs};
    for (int i = 0; i < 3 && result.error.isEmpty(); ++i) {
        sox_effect_t *effect = sox_create_effect(handlers[i]);
        if (sox_effect_options(effect, args[i] ? 1 : 0, args[i]) != SOX_SUCCESS
            || sox_add_effect(chain, effect, &signal, &out->signal) != SOX_SUCCESS)
            result.error = QStringLiteral("cannot add effect %1").arg(i);
        free(effect);
    }
    if (result.error.isEmpty() && sox_flow_effects(chain, nullptr, nullptr) != SOX_SUCCESS)
        result.error = QStringLiteral("the chain failed");
    result.clips = sox_effects_clips(chain) + out->clips;
    sox_delete_effects_chain(chain);
    sox_close(out);
    sox_close(in);
    return result;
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
