// The bridge: the document's calls become the controller's signals unchanged, and the
// helpers the document calls answer from names alone.

#include "bridge/data.h"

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
