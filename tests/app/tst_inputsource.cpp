// Where the command line's inputs come from: folders searched without taking the outputs of
// an earlier run for new inputs, and a list read a few lines at a time.

#include "app/cli/inputsource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestInputSource : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the files found, the output folder (empty when outputs sit beside their
    // inputs), the suffix added to an output's name, and the files expected to remain. QCOMPARE on
    // lists also checks order, so the filter must keep the input order.
    void ownOutputsLeftOut_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("kept");

        // a-converted.wav goes because a.flac in the same folder would produce exactly that name
        // with the suffix added. b.wav has no such partner and stays.
        QTest::newRow("an earlier output beside its input is left out")
            << QStringList{"/m/a-converted.wav", "/m/a.flac", "/m/b.wav"} << "" << "-converted"
            << QStringList{"/m/a.flac", "/m/b.wav"};
        QTest::newRow("a file named like an output but without its input stays")
            << QStringList{"/m/x-converted.wav", "/m/b.wav"} << "" << "-converted"
            << QStringList{"/m/x-converted.wav", "/m/b.wav"};
        QTest::newRow("a file that would be its own output stays, to be refused with a reason")
            << QStringList{"/m/a.wav"} << "" << "" << QStringList{"/m/a.wav"};
        QTest::newRow("with an empty suffix a.wav stays beside a.flac, in either order, to be refused")
            << QStringList{"/m/a.wav", "/m/a.flac"} << "" << "" << QStringList{"/m/a.wav", "/m/a.flac"};
        QTest::newRow("outputs in another folder are not in the searched one")
            << QStringList{"/m/a-converted.wav", "/m/a.flac"} << "/out" << "-converted"
            << QStringList{"/m/a-converted.wav", "/m/a.flac"};
        // /m/a.flac would produce /m/a-converted.wav, not /m/sub/a-converted.wav, so the file in
        // the subfolder is not its output.
        QTest::newRow("an output of a file in a subfolder lands beside that file only")
            << QStringList{"/m/a.flac", "/m/sub/a-converted.wav"} << "" << "-converted"
            << QStringList{"/m/a.flac", "/m/sub/a-converted.wav"};
    }

    void ownOutputsLeftOut()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, outputFolder);
        QFETCH(QString, suffix);
        QFETCH(QStringList, kept);
        QCOMPARE(withoutOwnOutputs(files, outputFolder, suffix), kept);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("path");
        QTest::newRow("a Unix line") << QByteArray("a b.wav\n") << "a b.wav";
        QTest::newRow("a Windows line") << QByteArray("a.wav\r\n") << "a.wav";
        QTest::newRow("the last line without its end") << QByteArray("a.wav") << "a.wav";
        // Only a trailing \n or \r\n is stripped, so the leading and trailing spaces stay in the
        // path.
        QTest::newRow("blanks around a name are part of it") << QByteArray(" a.wav \n") << " a.wav ";
        QTest::newRow("an empty line is no path") << QByteArray("\n") << "";
        // The literal is split after the hex escape because a C++ hex escape would otherwise
        // swallow the following e as one more hex digit.
        QTest::newRow("UTF-8 names") << QByteArray("Stra\xc3\x9f" "e.flac\n") << QString::fromUtf8("Stra\xc3\x9f" "e.flac");
    }

    void lineEnds()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, path);
        QCOMPARE(pathFromLine(line), path);
    }

    // Named files first, then the list's lines, handed out in batches; a list file's lines
    // are counted ahead so that progress can show a total.
    void batchesFromArgumentsAndList()
    {
        QTemporaryDir dir;
        QFile list(dir.filePath("list.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (int i = 0; i < 5; ++i)
            list.write(QStringLiteral("l%1.wav\n").arg(i).toUtf8());
        // A trailing empty line, which must not count as an input.
        list.write("\n");
        list.close();

        // Two named files, the list file, no output folder and the suffix -c.
        InputSource source({"x.wav", "y.wav"}, list.fileName(), QString(), "-c");
        QString error;
        QVERIFY2(source.open(&error), qPrintable(error));
        // The total is the 2 named files plus the 5 non-empty list lines, so it is 7. open() must
        // have succeeded before the total is asked for.
        QCOMPARE(source.total(), qint64(7));
        // A batch runs across the boundary: the named files come first and the list fills the rest
        // of the batch.
        QCOMPARE(source.next(3), (QStringList{"x.wav", "y.wav", "l0.wav"}));
        QCOMPARE(source.next(3), (QStringList{"l1.wav", "l2.wav", "l3.wav"}));
        QCOMPARE(source.next(3), (QStringList{"l4.wav"}));
        // Once all seven have been handed out, next() returns an empty list.
        QCOMPARE(source.next(3), QStringList());
    }

    void unreadableListIsAnError()
    {
        InputSource source({}, "/nonexistent/list.txt", QString(), "-c");
        QString error;
        QVERIFY(!source.open(&error));
        // open() fails for a list that cannot be read, and its error message must contain the
        // list's path.
        QVERIFY2(error.contains("/nonexistent/list.txt"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestInputSource)
#include "tst_inputsource.moc"
