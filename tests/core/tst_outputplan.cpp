// Which output names are taken before a batch starts, and the names "keep both" gives.

#include "core/outputplan.h"

#include <QSet>
#include <QtTest>

using Written = QHash<QString, QString>;
// Registers the hash so that a test column can hold it. In takenOutputs it maps an output path to
// the input that this window wrote it from.
Q_DECLARE_METATYPE(Written)

class TestOutputPlan : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a folder, a suffix, one input, the paths taken on disk and the keep-both path
    // expected. The plain output is the folder, the input's name without its last extension, the
    // suffix and ".wav", so "/in/song.flac" with "-cd" into "/out" gives "/out/song-cd.wav". When
    // that name is taken, numbers from 2 upward are tried.
    void keepBothName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first number is 2")
            << "/out" << "-cd" << "/in/song.flac" << QStringList{"/out/song-cd.wav"} << "/out/song-cd (2).wav";
        QTest::newRow("numbers already used are passed over")
            << "/out" << "-cd" << "/in/song.flac"
            << QStringList{"/out/song-cd.wav", "/out/song-cd (2).wav", "/out/song-cd (3).wav"}
            << "/out/song-cd (4).wav";
        // With "(3)" taken and "(2)" free, the lowest free number wins, not one past the highest
        // number in use.
        QTest::newRow("a gap is filled")
            << "/out" << "-cd" << "/in/song.flac"
            << QStringList{"/out/song-cd.wav", "/out/song-cd (3).wav"} << "/out/song-cd (2).wav";
        // An empty folder puts the output beside the input, here in "/in/sub".
        QTest::newRow("empty suffix, beside the input")
            << "" << "" << "/in/sub/song.aiff" << QStringList{"/in/sub/song.wav"} << "/in/sub/song (2).wav";
        QTest::newRow("a name without extension")
            << "/out" << "" << "/in/take" << QStringList{"/out/take.wav"} << "/out/take (2).wav";
        // A "(2)" already in the input's name is kept as part of the name, so numbering adds a
        // second one.
        QTest::newRow("a name that is numbered already gets a second number")
            << "/out" << "" << "/in/song (2).flac" << QStringList{"/out/song (2).wav"} << "/out/song (2) (2).wav";
        QTest::newRow("only the last extension goes")
            << "/out" << "-x" << "/in/a.b.flac" << QStringList{"/out/a.b-x.wav"} << "/out/a.b-x (2).wav";
    }
    void keepBothName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QFETCH(QString, input);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        // The set stands for the disk: the predicate reports a path as existing only if it is
        // listed in the row.
        const QSet<QString> set(taken.begin(), taken.end());
        const QString keep = keepBothSuffix(folder, suffix, input,
                                            [&](const QString &p) { return set.contains(p); });
        // The suffix that keepBothSuffix returns must extend the caller's own suffix.
        QVERIFY(keep.startsWith(suffix));
        // With no written outputs, planOutputs must give the same suffix and path as
        // keepBothSuffix, so the two routes to the keep-both name cannot drift apart.
        const QVector<PlannedOutput> plan =
            planOutputs(folder, suffix, {input}, {}, [&](const QString &p) { return set.contains(p); });
        QCOMPARE(plan.size(), 1);
        QCOMPARE(plan[0].keepBothSuffix, keep);
        QCOMPARE(plan[0].keepBothPath, expected);
    }

    // The expected list is empty when no output lands on an input. Otherwise it holds the input
    // whose output does, then the input it would overwrite. For "a.flac" and "a-x.wav" with "-x",
    // the output of a.flac is "/in/a-x.wav", which is the second input.
    void overwrittenInputs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no suffix beside a WAV input writes over it")
            << "" << "" << QStringList{"/in/a.flac", "/in/b.wav"} << QStringList{"/in/b.wav", "/in/b.wav"};
        QTest::newRow("a suffix keeps it apart")
            << "" << "-x" << QStringList{"/in/b.wav"} << QStringList{};
        QTest::newRow("no suffix beside inputs that are not WAV is fine")
            << "" << "" << QStringList{"/in/a.flac", "/in/c.ogg"} << QStringList{};
        // A trailing slash still counts as the inputs' own folder.
        QTest::newRow("no suffix into the inputs' own folder")
            << "/in/" << "" << QStringList{"/in/b.wav"} << QStringList{"/in/b.wav", "/in/b.wav"};
        QTest::newRow("no suffix into another folder is fine")
            << "/out" << "" << QStringList{"/in/b.wav"} << QStringList{};
        QTest::newRow("a suffix that gives another input's name")
            << "" << "-x" << QStringList{"/in/a.flac", "/in/a-x.wav"} << QStringList{"/in/a.flac", "/in/a-x.wav"};
        // "/in/./sub/.." resolves to "/in", so folders are compared after their paths are cleaned,
        // not as text.
        QTest::newRow("the same folder written two ways")
            << "/in/./sub/.." << "" << QStringList{"/in/b.wav"} << QStringList{"/in/b.wav", "/in/b.wav"};
    }
    void overwrittenInputs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        QCOMPARE(firstOverwrittenInput(folder, suffix, inputs), expected);
    }

    // Each input's output and who else has it. "claimed" lists, per input, the other input
    // named as the output's owner ("" for none); "exists" which outputs are on disk.
    void takenOutputs_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<Written>("written");
        QTest::addColumn<QStringList>("claimed");
        QTest::addColumn<QList<bool>>("exists");
        QTest::addColumn<QStringList>("keepBoth");

        // A free name has no owner, is not on disk, and gets no keep-both path at all ("").
        QTest::newRow("free names are free")
            << QStringList{"/in/a.flac", "/in/b.flac"} << QStringList{} << Written{}
            << QStringList{"", ""} << QList<bool>{false, false} << QStringList{"", ""};
        // A file on disk that this window did not write is taken by its existence alone.
        QTest::newRow("an output on disk from elsewhere is taken but claimed by no input")
            << QStringList{"/in/a.flac"} << QStringList{"/out/a-cd.wav"} << Written{}
            << QStringList{""} << QList<bool>{true} << QStringList{"/out/a-cd (2).wav"};
        // The written map, not the disk, names the owner: the output from "/in/song.aiff" claims
        // the name for "/in/sub/song.flac".
        QTest::newRow("an output this window wrote from another input names that input")
            << QStringList{"/in/sub/song.flac"} << QStringList{"/out/song-cd.wav"}
            << Written{{"/out/song-cd.wav", "/in/song.aiff"}}
            << QStringList{"/in/song.aiff"} << QList<bool>{true} << QStringList{"/out/song-cd (2).wav"};
        // An input's own earlier output does not count as a claim by another input, yet its
        // existence still calls for a keep-both name.
        QTest::newRow("an output this window wrote from the same input is only on disk")
            << QStringList{"/in/song.aiff"} << QStringList{"/out/song-cd.wav"}
            << Written{{"/out/song-cd.wav", "/in/song.aiff"}}
            << QStringList{""} << QList<bool>{true} << QStringList{"/out/song-cd (2).wav"};
        // Two inputs in one list that share a base name want the same output, so the first owns it
        // and the second is claimed by it, even with nothing on disk.
        QTest::newRow("twins in one list: the second is claimed by the first")
            << QStringList{"/in/song.aiff", "/in/sub/song.flac"} << QStringList{} << Written{}
            << QStringList{"", "/in/song.aiff"} << QList<bool>{false, false}
            << QStringList{"", "/out/song-cd (2).wav"};
        // Numbers are handed out across the list, so the third twin gets "(3)" because the second
        // already holds "(2)".
        QTest::newRow("three twins get distinct numbers")
            << QStringList{"/in/s.aiff", "/in/1/s.flac", "/in/2/s.ogg"} << QStringList{} << Written{}
            << QStringList{"", "/in/s.aiff", "/in/s.aiff"} << QList<bool>{false, false, false}
            << QStringList{"", "/out/s-cd (2).wav", "/out/s-cd (3).wav"};
        QTest::newRow("a numbered name on disk is passed over")
            << QStringList{"/in/sub/song.flac"} << QStringList{"/out/song-cd.wav", "/out/song-cd (2).wav"}
            << Written{{"/out/song-cd.wav", "/in/song.aiff"}}
            << QStringList{"/in/song.aiff"} << QList<bool>{true} << QStringList{"/out/song-cd (3).wav"};
        // Paths in the written map are cleaned before they are compared, and the owner is reported
        // in its cleaned form: "/out/./x/../song-cd.wav" matches "/out/song-cd.wav".
        QTest::newRow("paths with dots compare as the same file")
            << QStringList{"/in/sub/song.flac"} << QStringList{}
            << Written{{"/out/./x/../song-cd.wav", "/in/./song.aiff"}}
            << QStringList{"/in/song.aiff"} << QList<bool>{false} << QStringList{"/out/song-cd (2).wav"};
    }
    void takenOutputs()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, onDisk);
        QFETCH(Written, written);
        QFETCH(QStringList, claimed);
        QFETCH(QList<bool>, exists);
        QFETCH(QStringList, keepBoth);
        const QSet<QString> disk(onDisk.begin(), onDisk.end());
        // Every row uses the folder "/out" and the suffix "-cd", so the expected paths are written
        // against those.
        const QVector<PlannedOutput> plan =
            planOutputs("/out", "-cd", inputs, written, [&](const QString &p) { return disk.contains(p); });
        QCOMPARE(plan.size(), inputs.size());
        for (int i = 0; i < plan.size(); ++i) {
            QCOMPARE(plan[i].inputPath, inputs[i]);
            QCOMPARE(plan[i].claimedBy, claimed[i]);
            QCOMPARE(plan[i].exists, exists[i]);
            QCOMPARE(plan[i].keepBothPath, keepBoth[i]);
            // taken() must hold exactly when the output exists or another input claims it, and
            // this is checked in every row.
            QCOMPARE(plan[i].taken(), exists[i] || !claimed[i].isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputPlan)

#include "tst_outputplan.moc"
