// The bridge: the document's calls become the controller's signals unchanged, and the
// helpers the document calls answer from names alone.

#include "bridge/data.h"
#include "core/conversioncommand.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestBridge : public QObject
{
    Q_OBJECT

private slots:
    // Both forms of the command are forwarded untouched, an empty one too.
    void forwardsCommandsUnchanged()
    {
        Data data(nullptr, QUrl());
        QSignalSpy text(&data, &Data::sgConvert);
        QSignalSpy fields(&data, &Data::sgConvertFields);
        QSignalSpy cancel(&data, &Data::sgCancel);
        data.doConvert(QString());
        data.doConvert("$DoConvert,8000,1,16,0,,,a,b.wav");
        data.doConvertFields({"$DoConvert", "8000", "1", "16", "0", "", "", "a,b.wav"});
        data.doCancel();
        QCOMPARE(text.count(), 2);
        QCOMPARE(text.at(0).at(0).toString(), QString());
        QCOMPARE(text.at(1).at(0).toString(), QString("$DoConvert,8000,1,16,0,,,a,b.wav"));
        QCOMPARE(fields.count(), 1);
        QCOMPARE(fields.at(0).at(0).toStringList().last(), QString("a,b.wav"));
        QCOMPARE(cancel.count(), 1);
    }

    // A folder that is gone is reported with its path, without asking the desktop.
    void openFolderReportsMissingFolder()
    {
        Data data(nullptr, QUrl());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString gone = dir.filePath("gone");
        QCOMPARE(data.openFolder(gone), QStringLiteral("the folder %1 no longer exists").arg(gone));
    }

    // A converted file that is gone is reported with its path, without asking the desktop.
    void openFileReportsMissingFile()
    {
        Data data(nullptr, QUrl());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString gone = dir.filePath("gone.wav");
        QCOMPARE(data.openFile(gone), QStringLiteral("the file %1 no longer exists").arg(gone));
        QCOMPARE(data.openFile(dir.path()), QStringLiteral("the file %1 no longer exists").arg(dir.path()));
    }

    // The document's signals carry their arguments under the names the document uses.
    void signalParameterNames()
    {
        const QMetaObject &mo = Data::staticMetaObject;
        const QMetaMethod wait = mo.method(mo.indexOfSignal("sgWait(bool)"));
        const QMetaMethod ready = mo.method(mo.indexOfSignal("sgResampReady(QString)"));
        const QMetaMethod failed = mo.method(mo.indexOfSignal("sgResampFailed(QString,QString)"));
        QCOMPARE(wait.parameterNames(), QList<QByteArray>{"wait"});
        QCOMPARE(ready.parameterNames(), QList<QByteArray>{"fileName"});
        QCOMPARE(failed.parameterNames(), (QList<QByteArray>{"fileName", "reason"}));
    }

    // The overwrite question before a batch: only outputs that exist are named.
    void existingOutputs()
    {
        QTemporaryDir dir;
        QFile(dir.filePath("a-x.wav")).open(QIODevice::WriteOnly);
        Data data(nullptr, QUrl());
        const QStringList inputs{dir.filePath("a.flac"), dir.filePath("b.flac")};
        QCOMPARE(data.existingOutputs("", "-x", inputs), QStringList{dir.filePath("a-x.wav")});
        QCOMPARE(data.existingOutputs(dir.path(), "-y", inputs), QStringList());
        QCOMPARE(data.outputPathFor(dir.path(), "-x", "/in/b.flac"), dir.filePath("b-x.wav"));
    }

    // The limits the window checks as you type are the ones the command parser enforces:
    // each edge is accepted, one step past it refused.
    void targetLimitsMatchTheCommand_data()
    {
        Data data(nullptr, QUrl());
        const int maxRate = data.maxSampleRate();
        const int maxChannels = data.maxChannels();
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the highest rate is accepted") << maxRate << 2 << 16 << true;
        QTest::newRow("one hertz more is refused") << maxRate + 1 << 2 << 16 << false;
        QTest::newRow("the most channels are accepted") << 44100 << maxChannels << 16 << true;
        QTest::newRow("one channel more is refused") << 44100 << maxChannels + 1 << 16 << false;
        QTest::newRow("one hertz, one channel is accepted") << 1 << 1 << 8 << true;
        for (const QVariant &bits : data.allowedBits())
            QTest::addRow("%d-bit is accepted", bits.toInt()) << 44100 << 2 << bits.toInt() << true;
        for (int bits : {0, 4, 12, 20, 64})
            QTest::addRow("%d-bit is refused", bits) << 44100 << 2 << bits << false;
    }
    void targetLimitsMatchTheCommand()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(bool, accepted);
        const ConversionCommand cmd = parseCommandFields(
            {"$DoConvert", QString::number(rate), QString::number(channels), QString::number(bits),
             "0", "", "", "/in/a.flac"});
        QVERIFY2(cmd.ok == accepted, qPrintable(cmd.error));
    }

    // The extensions the window recognises are those of the dialog's filter, and the
    // headerless dumps that libsox cannot read unaided are not among them.
    void readableExtensionsMatchTheFilter()
    {
        Data data(nullptr, QUrl());
        const QStringList extensions = data.readableExtensions();
        for (const char *wanted : {"wav", "flac", "aiff", "ogg"})
            QVERIFY2(extensions.contains(wanted), wanted);
        for (const char *unwanted : {"raw", "dat", ""})
            QVERIFY2(!extensions.contains(unwanted), unwanted);
        const QString filter = data.audioNameFilters().first();
        for (const QString &ext : extensions)
            QVERIFY2(filter.contains("*." + ext + " ") || filter.contains("*." + ext + ")"), qPrintable(ext));
    }

    // Before a batch the window gets, per input, whether its name is taken on disk or by
    // another input's output, and a free numbered name.
    void planOutputsAsksTheDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile(dir.filePath("song-cd.wav")).open(QIODevice::WriteOnly));
        QVERIFY(QFile(dir.filePath("song-cd (2).wav")).open(QIODevice::WriteOnly));
        Data data(nullptr, QUrl());
        const QVariantList plan = data.planOutputs(
            dir.path(), "-cd", {"/in/sub/song.flac", "/in/other.flac"},
            QVariantMap{{dir.filePath("song-cd.wav"), "/in/song.aiff"}});
        QCOMPARE(plan.size(), 2);
        const QVariantMap twin = plan[0].toMap(), other = plan[1].toMap();
        QCOMPARE(twin["output"].toString(), dir.filePath("song-cd.wav"));
        QCOMPARE(twin["exists"].toBool(), true);
        QCOMPARE(twin["claimedBy"].toString(), QString("/in/song.aiff"));
        QCOMPARE(twin["keepBothSuffix"].toString(), QString("-cd (3)"));
        QCOMPARE(twin["keepBothPath"].toString(), dir.filePath("song-cd (3).wav"));
        QCOMPARE(other["exists"].toBool(), false);
        QCOMPARE(other["claimedBy"].toString(), QString());
    }

    // The same plan, asked for off the GUI thread: the answer names only the taken
    // outputs and carries the ticket of its request.
    void planOutputsLaterAnswersTheTakenNames()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile(dir.filePath("b-x.wav")).open(QIODevice::WriteOnly));
        Data data(nullptr, QUrl());
        QSignalSpy planned(&data, &Data::sgOutputsPlanned);
        data.doPlanOutputs(7, dir.path(), "-x", {"/in/a.flac", "/in/b.flac", "/in/c.flac", "/in/sub/a.wav"}, {});
        QVERIFY(planned.wait(5000));
        QCOMPARE(planned[0][0].toInt(), 7);
        QStringList taken;
        for (const QVariant &entry : planned[0][1].toList())
            taken << entry.toMap()["input"].toString();
        QCOMPARE(taken, QStringList({"/in/b.flac", "/in/sub/a.wav"}));
    }

    // A missing output folder is made with its parents; a file in the way is named.
    void createFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Data data(nullptr, QUrl());
        const QString nested = dir.filePath("a/b/c");
        QVERIFY(!data.folderExists(nested));
        QCOMPARE(data.createFolder(nested), QString());
        QVERIFY(data.folderExists(nested));
        QCOMPARE(data.createFolder(nested), QString());
        QVERIFY(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
        QCOMPARE(data.createFolder(dir.filePath("file")),
                 QStringLiteral("%1 is a file, not a folder").arg(dir.filePath("file")));
        QVERIFY(!data.createFolder(dir.filePath("file/sub")).isEmpty());
    }

    void audioNameFiltersListReadableFormats()
    {
        Data data(nullptr, QUrl());
        const QStringList filters = data.audioNameFilters();
        QCOMPARE(filters.size(), 2);
        QVERIFY2(!filters.first().contains("*.raw ") && !filters.first().contains("*.dat "), qPrintable(filters.first()));
        for (const char *pattern : {"*.wav", "*.flac", "*.aiff", "*.ogg"})
            QVERIFY2(filters.first().contains(pattern), qPrintable(filters.first()));
        QCOMPARE(filters.last(), QString("All files (*)"));
    }

    void localPathOfUrls_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::addRow("file URL") << QUrl("file:///music/a%20b.wav") << "/music/a b.wav";
        QTest::addRow("comma and hash") << QUrl::fromLocalFile("/m/a,#1.wav") << "/m/a,#1.wav";
    }
    void localPathOfUrls()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        Data data(nullptr, QUrl());
        QCOMPARE(data.localPath(url), path);
    }
};

QTEST_MAIN(TestBridge)
#include "tst_bridge.moc"
