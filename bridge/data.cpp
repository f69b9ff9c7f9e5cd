#include "bridge/data.h"

#include "audio/openinput.h"
#include "core/conversioncommand.h"
#include "core/core.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QQmlContext>

Data::Data(QObject *parent)
    : Data(nullptr, defaultDocument(), parent)
{
}

Data::Data(Core *core, const QUrl &document, QObject *parent)
    : QObject(parent), engine(nullptr), documentUrl(document)
{
    engine.rootContext()->setContextProperty(QStringLiteral("_data"), this);
    if (core)
        attach(core);
    if (!document.isEmpty())
        load(document);
}

QUrl Data::defaultDocument()
{
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/qml/main.qml"));
}

void Data::load(const QUrl &document)
{
    if (!QFileInfo::exists(document.toLocalFile()))
        return;
    engine.load(document);
    loaded = !engine.rootObjects().isEmpty();
}

void Data::attach(Core *core)
{
    connect(this, &Data::sgConvert, core, &Core::slConvert);
    connect(this, &Data::sgConvertFields, core, &Core::slConvertFields);
    connect(this, &Data::sgCancel, core, &Core::slCancel);
    connect(this, &Data::sgReadFormat, core, &Core::slReadFormat);
    connect(this, &Data::sgListFolder, core, &Core::slListFolder);

    connect(core, &Core::sgWait, this, &Data::notifyWait);
    connect(core, &Core::sgCommandFailed, this, &Data::notifyCommandFailed);
    connect(core, &Core::sgResampStarted, this, &Data::notifyResampStarted);
    connect(core, &Core::sgProgress, this, &Data::notifyProgress);
    connect(core, &Core::sgResampReport, this, &Data::notifyResampReport);
    connect(core, &Core::sgResampReady, this, &Data::notifyResampReady);
    connect(core, &Core::sgResampFailed, this, &Data::notifyResampFailed);
    connect(core, &Core::sgResampCancelled, this, &Data::notifyResampCancelled);
    connect(core, &Core::sgFormatRead, this, &Data::notifyFormatRead);
    connect(core, &Core::sgFolderListed, this, &Data::notifyFolderListed);
}

void Data::notifyWait(bool wait) { emit sgWait(wait); }
void Data::notifyResampReady(const QString &fileName) { emit sgResampReady(fileName); }
void Data::notifyResampFailed(const QString &fileName, const QString &reason) { emit sgResampFailed(fileName, reason); }
void Data::notifyResampCancelled(const QString &fileName) { emit sgResampCancelled(fileName); }
void Data::notifyResampStarted(const QString &fileName) { emit sgResampStarted(fileName); }
void Data::notifyResampReport(const QString &fileName, const QVariantMap &report) { emit sgResampReport(fileName, report); }
void Data::notifyProgress(const QString &fileName, double fraction) { emit sgProgress(fileName, fraction); }
void Data::notifyCommandFailed(const QString &reason) { emit sgCommandFailed(reason); }
void Data::notifyFormatRead(const QString &fileName, const QVariantMap &format, const QString &error) { emit sgFormatRead(fileName, format, error); }
void Data::notifyFolderListed(const QString &folder, const QStringList &files) { emit sgFolderListed(folder, files); }

QString Data::outputPathFor(const QString &folder, const QString &suffix, const QString &inputPath) const
{
    return ::outputPathFor(folder, suffix, inputPath);
}

QStringList Data::existingOutputs(const QString &folder, const QString &suffix,
                                  const QStringList &inputPaths) const
{
    QStringList existing;
    for (const QString &input : inputPaths) {
        const QString output = ::outputPathFor(folder, suffix, input);
        if (QFileInfo::exists(output))
            existing.append(output);
    }
    return existing;
}

QStringList Data::audioNameFilters() const
{
    QStringList patterns;
    for (const QString &extension : readableExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    return {QStringLiteral("Audio files (%1)").arg(patterns.join(QLatin1Char(' '))),
            QStringLiteral("All files (*)")};
}

QString Data::localPath(const QUrl &url) const
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QString Data::openFolder(const QString &folder) const
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 no longer exists").arg(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return QStringLiteral("no file manager is set up to open %1").arg(folder);
    return {};
}

QString Data::version() const
{
    return QStringLiteral(VTC_VERSION);
}

void Data::doConvert(QString command) { emit sgConvert(command); }
void Data::doConvertFields(QStringList fields) { emit sgConvertFields(fields); }
void Data::doCancel() { emit sgCancel(); }
void Data::doReadFormat(QString fileName) { emit sgReadFormat(fileName); }
void Data::doListFolder(QString folder) { emit sgListFolder(folder); }
