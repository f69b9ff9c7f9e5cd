// The whole program through its window: the real document, bridge, controller and worker
// processes convert real files made by the sox command line, driven by clicks on the window.

#include "bridge/data.h"
#include "core/core.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    static bool sox(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("sox"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // rate, channels, bits of a WAV file as python's wave module reads it, and where its
    // "data" chunk starts.
    static QString pythonWave(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("python3"),
                { QStringLiteral("-c"),
                  QStringLiteral("import sys, wave\n"
                                 "w = wave.open(sys.argv[1])\n"
                                 "d = open(sys.argv[1], 'rb').read(44)\n"
                                 "print(w.getframerate(), w.getnchannels(), 8 * w.getsampwidth(), d[36:40].decode())"),
                  path });
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    static QVariant evaluate(QObject *window, const QString &js)
    {
        QQmlExpression expression(qmlContext(window), window, js);
        return expression.evaluate();
    }

    // A field of the row of an input path (rows of probed paths come in answer order).
    static QVariant row(QObject *window, const QString &path, const char *field)
    {
        return evaluate(window, QStringLiteral("(function () { var i = files.indexOf(\"%1\");"
                                               " return i < 0 ? null : files.model.get(i).%2; })()")
                                    .arg(path, QLatin1String(field)));
    }

    // Items made by a Repeater have no QObject parent, so the search follows child items.
    static QQuickItem *find(QQuickItem *under, const QString &name)
    {
        if (under->objectName() == name)
            return under;
        for (QQuickItem *child : under->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    static void click(QQuickWindow *window, const char *name)
    {
        QQuickItem *item = find(window->contentItem(), QLatin1String(name));
        QVERIFY2(item, name);
        QTRY_VERIFY2(item->isVisible() && item->isEnabled(), name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private slots:
    // Three readable files (one with a comma in its name) and one that is not audio: the
    // three reach "done" with the chosen format on disk, the broken one fails with its
    // reason in the window, and nothing else is left in the output folder.
    void convertsThroughTheWindow()
    {
        QTemporaryDir in, out;
        QVERIFY(in.isValid() && out.isValid());
        const QStringList inputs = { in.filePath("tone.wav"), in.filePath("voice, take 2.flac"),
                                     in.filePath("pad.aiff") };
        QVERIFY(sox({ "-n", "-r", "44100", "-c", "2", "-b", "16", inputs[0], "synth", "1.5", "sine", "440" }));
        QVERIFY(sox({ "-n", "-r", "48000", "-c", "1", "-b", "24", inputs[1], "synth", "1", "sine", "300" }));
        QVERIFY(sox({ "-n", "-r", "96000", "-c", "2", "-b", "24", inputs[2], "synth", "0.5", "pinknoise", "vol", "0.3" }));
        const QString broken = in.filePath("broken.wav");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'x'));
        f.close();

        Core core(Core::workerFactory(QStringLiteral(VTC_APP_DIR "/vesk-tarnel-worker")), 2);
        Data data(&core, QUrl::fromLocalFile(QStringLiteral(VTC_APP_DIR "/qml/main.qml")));
        QVERIFY(data.isLoaded());
        auto *window = qobject_cast<QQuickWindow *>(data.qmlEngine().rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QMetaObject::invokeMethod(window, "addPaths",
                                  Q_ARG(QVariant, QVariant(QStringList(inputs) << broken)));
        // The formats come from the files' headers, read off the GUI thread.
        QTRY_VERIFY_WITH_TIMEOUT(row(window, inputs[2], "formatText").toString()
                                     .startsWith(QStringLiteral("96 kHz · stereo · 24-bit")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(window, "files.count").toInt(), 4, 10000);

        click(window, "preset_telephony");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(evaluate(window, "output.besideInputs = false; output.folder = '" + out.path()
                                 + "'; output.suffix = '-phone'; true").toBool());
        click(window, "convertButton");
        if (QTest::currentTestFailed())
            return;

        // The output names are checked off the GUI thread first; then the batch runs.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(window, "planning || files.running").toBool(), false, 60000);
        for (const QString &input : inputs)
            QCOMPARE(row(window, input, "state").toString(), QStringLiteral("done"));
        QCOMPARE(row(window, broken, "state").toString(), QStringLiteral("failed"));
        QVERIFY2(!row(window, broken, "reason").toString().isEmpty(), "the failed row shows no reason");
        QCOMPARE(find(window->contentItem(), "statusText")->property("text").toString(),
                 QStringLiteral("3 converted, 1 failed"));

        const QStringList expected = { "tone-phone.wav", "voice, take 2-phone.wav", "pad-phone.wav" };
        for (int i = 0; i < expected.size(); ++i) {
            const QString path = out.filePath(expected[i]);
            QCOMPARE(row(window, inputs[i], "outputPath").toString(), path);
            QCOMPARE(pythonWave(path), QStringLiteral("8000 1 16 data"));
        }
        QDir outDir(out.path());
        QCOMPARE(outDir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({ "pad-phone.wav", "tone-phone.wav", "voice, take 2-phone.wav" }));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
