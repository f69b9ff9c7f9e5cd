#include "fakedata.h"

#include "bridge/filetable.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QUrl>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtQuickTest>

// Warnings of the QML engine (binding errors, type errors in handlers) do not fail a test
// by themselves; they are kept here and each test checks that none came.
class WarningLog : public QObject
{
    Q_OBJECT
public:
    explicit WarningLog(QQmlEngine *engine) : QObject(engine)
    {
        connect(engine, &QQmlEngine::warnings, this, &WarningLog::slRecord);
    }
    Q_INVOKABLE QStringList take() { return std::exchange(warnings, {}); }

private slots:
    void slRecord(const QList<QQmlError> &errors)
    {
        for (const QQmlError &error : errors)
            warnings << error.toString();
    }

private:
    QStringList warnings;
};

// Every tst_*.qml file gets its own engine with a fresh stand-in "_data", the warning log
// and the address of the real window document. (The slot name is the one QtQuickTest
// calls.)
class Setup : public QObject
{
    Q_OBJECT
public:
    // The window's remembered settings go to a scratch folder, never the user's.
    Setup()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
        QCoreApplication::setApplicationName(QStringLiteral("vtc window tests"));
    }

public slots:
    // The window's English texts, as the program loads them.
    void applicationAvailable()
    {
        registerFileTable();
        if (!translator.load(QStringLiteral("vesk-tarnel-converter_en"), QStringLiteral(VTC_APP_DIR "/qml/translations")))
            qFatal("the window's English translation is not built");
        QCoreApplication::installTranslator(&translator);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("_data"), new FakeData(engine));
        context->setContextProperty(QStringLiteral("warningLog"), new WarningLog(engine));
        context->setContextProperty(QStringLiteral("mainDocument"),
                                    QUrl::fromLocalFile(QStringLiteral(VTC_SOURCE_DIR "/qml/main.qml")));
    }

private:
    QTemporaryDir config;
    QTranslator translator;
};

QUICK_TEST_MAIN_WITH_SETUP(vtc_qml, Setup)

#include "tst_qml.moc"
