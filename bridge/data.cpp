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
    connect(core, &Core::sgCommandFailed, this, &Data::sgCommandFailed);
    connect(core, &Core::sgResampStarted, this, &Data::sgResampStarted);
    connect(core, &Core::sgProgress, this, &Data::sgProgress);
    connect(core, &Core::sgFileEnded, this, [this](const QString &fileName, const FileOutcome &outcome) {
        emit sgFileFinished(fileName, outcome.toMap());
    });
    connect(core, &Core::sgFileOutcome, this, &Data::slFileOutcome);
    connect(core, &Core::sgFormatRead, this, &Data::sgFormatRead);
    connect(core, &Core::sgFolderListed, this, &Data::sgFolderListed);
}

void Data::notifyWait(bool wait) { emit sgWait(wait); }
void Data::notifyResampReady(const QString &fileName) { emit sgResampReady(fileName); }

void Data::slFileOutcome(const QString &fileName, const FileOutcome &outcome)
{
    switch (outcome.status) {
    case FileOutcome::Status::Converted:
        emit sgResampReport(fileName, outcome.report.toMap());
        notifyResampReady(fileName);
        return;
    case FileOutcome::Status::Cancelled:
        emit sgResampCancelled(fileName);
        return;
    case FileOutcome::Status::Failed:
        emit sgResampFailed(fileName, outcome.reason());
        return;
    case FileOutcome::Status::Skipped:
        // A skipped file has no signal of its own besides sgFileFinished: the window
        // decided to skip it.
        return;
    }
}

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
