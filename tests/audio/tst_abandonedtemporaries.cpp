// Temporary files left by a writer that was killed outright are found and removed on the
// next run; those of a writer still at work, and files that are not ours, are left alone.

#include "audio/tempfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestAbandonedTemporaries : public QObject
{
    Q_OBJECT

private:
    // Creates or truncates the file with four bytes, and returns true only if it opened and all
    // four bytes were written.
    static bool write(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("RIFF") == 4;
    }

private slots:
    void removesOnlyAbandoned_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("removed");

        // The ending -c.wav matches the output song-c.wav that the temporaries are made for.
        QTest::newRow("a temporary file whose writer died is removed") << "abandoned" << "-c.wav" << true;
        QTest::newRow("a temporary file still open in its writer is kept") << "open" << "-c.wav" << false;
        // The same abandoned file must survive when the ending asked for is -x.wav.
        QTest::newRow("a temporary file of another suffix is kept") << "abandoned" << "-x.wav" << false;
        QTest::newRow("a visible file that merely ends in .part is kept") << "visible" << "" << false;
        QTest::newRow("a hidden .part file of another program's naming is kept") << "foreign" << "" << false;
        QTest::newRow("a link with a temporary file's name is kept, and its target too")
            << "link" << "-c.wav" << false;
    }

    void removesOnlyAbandoned()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ending);
        QFETCH(bool, removed);

        QTemporaryDir dir;
        const QString output = dir.filePath("song-c.wav");
        QString path;
        QFile open;
        // Both abandoned and open get a real temporary from createTemporaryBeside, so the name
        // follows the module's own scheme.
        if (kind == "abandoned" || kind == "open") {
            QString error;
            QVERIFY2(createTemporaryBeside(output, &open, &error), qPrintable(error));
            path = open.fileName();
            if (kind == "abandoned")
                open.close();   // what the death of its writer does
        } else if (kind == "visible") {
            path = dir.filePath("song-c.wav.part");
            QVERIFY(write(path));
        } else if (kind == "foreign") {
            path = dir.filePath(".download.part");
            QVERIFY(write(path));
        } else {
            // The link has a hidden, temporary-looking name but points to an ordinary file that
            // must outlive the cleanup.
            const QString target = dir.filePath("precious.wav");
            QVERIFY(write(target));
            path = dir.filePath(".song-c.wav.abc123.part");
            QVERIFY(QFile::link(target, path));
        }
        // Every kind except visible must carry a hidden name, including the one that
        // createTemporaryBeside chose.
        QVERIFY(QFileInfo(path).fileName().startsWith('.') || kind == "visible");

        // The return value counts the files removed: 1 for the abandoned row and 0 for every other
        // row.
        const int count = removeAbandonedTemporaries(dir.path(), ending);
        QCOMPARE(count, removed ? 1 : 0);
        // QFileInfo::exists follows links, so it reports false for a link whose target is gone.
        // isSymLink counts the link itself as still present.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        if (kind == "link")
            QVERIFY(QFileInfo::exists(dir.filePath("precious.wav")));
        if (kind == "open") {
            // The writer still owns its file and finishes it under the output's name.
            QString error;
            // The temporary kept while open must still rename over the output after the cleanup
            // has run.
            QVERIFY2(renameOver(path, output, &error), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestAbandonedTemporaries)
#include "tst_abandonedtemporaries.moc"
