#include "fakedata.h"

#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest>

// Warnings that QML prints (binding errors, type errors in handlers) do not fail a test
// by themselves; they are kept here and each test checks that none came.
namespace {
QMutex warningsLock;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker lock(&warningsLock);
        warnings << message;
    }
    previousHandler(type, context, message);
}
}

class WarningLog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QStringList take()
    {
        QMutexLocker lock(&warningsLock);
        return std::exchange(warnings, {});
    }
};

// Every tst_*.qml file gets its own engine with a fresh stand-in "_data", the warning log
// and the address of the real window document. (The slot names are those QtQuickTest
// calls.)
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { previousHandler = qInstallMessageHandler(recordWarnings); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("_data"), new FakeData(engine));
        context->setContextProperty(QStringLiteral("warningLog"), new WarningLog(engine));
        context->setContextProperty(QStringLiteral("mainDocument"),
                                    QUrl::fromLocalFile(QStringLiteral(VTC_SOURCE_DIR "/qml/main.qml")));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(vtc_qml, Setup)

#include "tst_qml.moc"
