// Closing the window of the real executable in the middle of a long conversion: the
// process ends within two seconds, its worker process with it, and the output folder holds
// no partial or temporary file, only the older output that was there before, untouched.

#include "wav/wav.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A WAV file of silence whose samples are a hole in a sparse file: long to convert,
// instant to make, no disk used.
bool makeSparseWav(const QString &path, int seconds, int rate, int channels)
{
    const quint32 dataSize = quint32(seconds) * quint32(rate) * quint32(channels) * 2;
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(canonicalWavHeader(quint16(channels), quint32(rate), 16, dataSize)) == 44
           && file.resize(44 + qint64(dataSize));
}

// Processes whose executable is the given file.
int processesRunning(const QString &executable)
{
    int count = 0;
    const QString target = QFileInfo(executable).canonicalFilePath();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == target)
            ++count;
    }
    return count;
}

} // namespace

class TestAppClose : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowMidFileEndsEverythingAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exe = dir.filePath(QStringLiteral("vesk-tarnel-converter"));
        const QString worker = dir.filePath(QStringLiteral("vesk-tarnel-worker"));
        QVERIFY(QFile::copy(QStringLiteral(VTC_APP_DIR "/vesk-tarnel-converter"), exe));
        QVERIFY(QFile::copy(QStringLiteral(VTC_APP_DIR "/vesk-tarnel-worker"), worker));
        const QString input = dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(makeSparseWav(input, 1800, 44100, 2));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QByteArray older("the output of an earlier run");
        {
            QFile f(out + QStringLiteral("/long.wav"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(older);
        }

        // A window that starts the conversion and closes itself shortly after the first
        // progress report, as a user would.
        const QByteArray fields = QJsonDocument(QJsonArray{"$DoConvert", "48000", "2", "24", "0", out, "", input})
                                      .toJson(QJsonDocument::Compact);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("qml")));
        QFile qml(dir.filePath(QStringLiteral("qml/main.qml")));
        QVERIFY(qml.open(QIODevice::WriteOnly));
        qml.write("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                  "Window {\n  id: window\n  visible: true\n  width: 200; height: 100\n"
                  "  property bool closing: false\n"
                  "  Connections {\n    target: _data\n"
                  "    function onSgProgress(fileName, fraction) {\n"
                  "      if (!window.closing) { window.closing = true; closeTimer.start() }\n    }\n  }\n"
                  "  Timer { id: closeTimer; interval: 300; onTriggered: {\n"
                  "    console.warn('closing the window now'); window.close() } }\n"
                  "  Component.onCompleted: _data.doConvertFields(" + fields + ")\n}\n");
        qml.close();

        QProcess app;
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.start(exe, QStringList());
        QVERIFY(app.waitForStarted(10000));
        QByteArray errors;
        QElapsedTimer sinceClose;
        QElapsedTimer total;
        total.start();
        while (!sinceClose.isValid() && app.state() != QProcess::NotRunning && total.elapsed() < 60000) {
            app.waitForReadyRead(100);
            errors += app.readAllStandardError();
            if (errors.contains("closing the window now"))
                sinceClose.start();
        }
        QVERIFY2(sinceClose.isValid(), errors.constData());
        // It may have ended while its last words were read; waitForFinished is false then.
        QVERIFY(app.state() == QProcess::NotRunning || app.waitForFinished(5000));
        const qint64 closeMs = sinceClose.elapsed();
        QVERIFY2(closeMs < 2000, qPrintable(QStringLiteral("the process took %1 ms to end").arg(closeMs)));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        // The window closed only after progress from the worker; now no worker is left.
        QCOMPARE(processesRunning(worker), 0);
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("long.wav")});
        QFile kept(out + QStringLiteral("/long.wav"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), older);
    }
};

QTEST_GUILESS_MAIN(TestAppClose)
#include "tst_appclose.moc"
