// Start-up of the real executable: it refuses to run without a usable interface, naming the
// document, instead of running forever with no window.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestApp : public QObject
{
    Q_OBJECT

private:
    // A copy of the executable in a folder of its own, with the given qml/main.qml
    // (none when the text is null).
    static QString install(const QTemporaryDir &dir, const QByteArray &qml)
    {
        const QString exe = dir.filePath("vesk-tarnel-converter");
        QFile::copy(QStringLiteral(VTC_APP_DIR "/vesk-tarnel-converter"), exe);
        if (!qml.isNull()) {
            QDir(dir.path()).mkdir("qml");
            QFile f(dir.filePath("qml/main.qml"));
            f.open(QIODevice::WriteOnly);
            f.write(qml);
        }
        return exe;
    }

private slots:
    void startUp_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("namesDocument");
        QTest::addRow("missing document") << QByteArray() << 1 << true;
        QTest::addRow("broken document") << QByteArray("import QtQuick 2.15\nItem { this is not qml") << 1 << true;
        // A document that sees "_data" quits with 0; the extra argument is left alone.
        QTest::addRow("working document")
            << QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                          "Window { title: \"x\"; Component.onCompleted: Qt.callLater(function() {"
                          " Qt.exit(typeof _data.doConvertFields === 'function' ? 0 : 3) }) }")
            << 0 << false;
    }
    void startUp()
    {
        QFETCH(QByteArray, qml);
        QFETCH(int, exitCode);
        QFETCH(bool, namesDocument);
        QTemporaryDir dir;
        const QString exe = install(dir, qml);
        QProcess app;
        app.start(exe, {"--some-extra-argument"});
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), exitCode);
        const QString err = QString::fromLocal8Bit(app.readAllStandardError());
        QCOMPARE(err.contains("cannot load the interface " + dir.filePath("qml/main.qml")), namesDocument);
    }

    // Without a display the program says so and points to the command line, instead of
    // Qt's abort; a platform chosen on purpose (offscreen) still starts.
    void withoutDisplay_data()
    {
        QTest::addColumn<QString>("platformVariable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("explains");
        QTest::addRow("no display and no platform chosen") << QString() << QStringList() << 1 << true;
        QTest::addRow("QT_QPA_PLATFORM=offscreen") << "offscreen" << QStringList() << 0 << false;
        QTest::addRow("-platform offscreen on the command line")
            << QString() << QStringList{"-platform", "offscreen"} << 0 << false;
    }
    void withoutDisplay()
    {
        QFETCH(QString, platformVariable);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, explains);
        QTemporaryDir dir;
        const QString exe = install(dir, "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                         "Window { Component.onCompleted: Qt.callLater(Qt.quit) }");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (!platformVariable.isEmpty())
            env.insert("QT_QPA_PLATFORM", platformVariable);
        env.insert("QT_QUICK_BACKEND", "software");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(exe, arguments);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), exitCode);
        const QString err = QString::fromLocal8Bit(app.readAllStandardError());
        QCOMPARE(err.contains("needs a display") && err.contains("vesk-tarnel-convert"), explains);
        QVERIFY2(!err.contains("Reinstalling"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestApp)
#include "tst_app.moc"
