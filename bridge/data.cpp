/*
 * Stands between the QML window and the Core controller: it loads the window document into its own
 * QML engine with a translator, exposes itself to the document as "_data", turns the window's do*
 * calls into signals that reach Core once attach has been called, and relays Core's signals back.
 * Format answers and per-file events are gathered into lists and sent in batches instead of one
 * signal per file. notifyWait sends any gathered events before the end of a batch is announced.
 * Output plans run on a one-thread pool and come back through a queued call tagged with the
 * caller's ticket. The file helpers return an empty string on success and a message otherwise.
 */
#include "bridge/data.h"

#include "audio/openinput.h"
#include "audio/targetformat.h"
#include "core/conversioncommand.h"
#include "core/core.h"
#include "core/outputplan.h"
#include "bridge/filetable.h"
#include "bridge/folderchooser.h"
#include "bridge/itemaccessibility.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QQmlContext>
#include <QWindow>

#include <utility>

// No Core is attached here, so the do* requests emit signals that reach only what else connects to
// them.
Data::Data(QObject *parent)
    : Data(nullptr, defaultDocument(), parent)
{
}

Data::Data(Core *core, const QUrl &document, QObject *parent)
    : QObject(parent), engine(nullptr), documentUrl(document)
{
    installItemAccessibility();
    registerFileTable();
    // With a single thread, at most one output plan is computed at a time.
    planPool.setMaxThreadCount(1);
    // Both timers are single-shot and started only when idle, so a flush comes 20 ms (40 ms) after
    // the first item of a burst, not after the last one.
    formatsTimer.setSingleShot(true);
    formatsTimer.setInterval(20);
    connect(&formatsTimer, &QTimer::timeout, this, &Data::flushFormats);
    eventsTimer.setSingleShot(true);
    eventsTimer.setInterval(40);
    connect(&eventsTimer, &QTimer::timeout, this, &Data::flushEvents);
    // Set before load so the document can use _data while it is being created.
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

int Data::maxSampleRate() const { return int(kMaxTargetRate); }
int Data::maxChannels() const { return int(kMaxChannels); }

QVariantList Data::allowedBits() const
{
    QVariantList bits;
    for (unsigned b : targetBitDepths())
        bits.append(int(b));
    return bits;
}

QStringList Data::readableExtensions() const
{
    return ::readableExtensions();
}

// Example: 1200 answers arriving in one go are sent as 500 and 500 at once, then the last 200 when
// the 20 ms timer fires.
void Data::gatherFormat(const QString &fileName, const QVariantMap &format, const QString &error)
{
    gatheredFormats.append(QVariantMap{{QStringLiteral("fileName"), fileName},
                                       {QStringLiteral("format"), format},
                                       {QStringLiteral("error"), error}});
    if (gatheredFormats.size() >= 500)
        flushFormats();
    else if (!formatsTimer.isActive())
        formatsTimer.start();
}

void Data::gatherEvent(const QVariantMap &event)
{
    gatheredEvents.append(event);
    // The same scheme as gatherFormat, with a limit of 2000 events and a 40 ms timer.
    if (gatheredEvents.size() >= 2000)
        flushEvents();
    else if (!eventsTimer.isActive())
        eventsTimer.start();
}

void Data::flushEvents()
{
    // Stopping the timer after a flush forced by the limit spares a later empty wake-up.
    eventsTimer.stop();
    if (gatheredEvents.isEmpty())
        return;
    // std::exchange hands the whole list over and leaves gatheredEvents empty, so events gathered
    // while the window handles the signal start a new batch.
    emit sgFileEvents(std::exchange(gatheredEvents, {}));
}

void Data::flushFormats()
{
    formatsTimer.stop();
    if (gatheredFormats.isEmpty())
        return;
    emit sgFormatsRead(std::exchange(gatheredFormats, {}));
}

void Data::load(const QUrl &document)
{
    // A missing document is not loaded at all, and loaded is left as it was.
    if (!QFileInfo::exists(document.toLocalFile()))
        return;
    // The user's language when there is a translation for it, else English, which also
    // gives the "%n" messages their singular and plural.
    const QString translations = QFileInfo(document.toLocalFile()).absolutePath() + QStringLiteral("/translations");
    const QString name = QStringLiteral("vesk-tarnel-converter");
    // The first load tries the names QLocale derives from the user's languages; the translator is
    // installed only if one of the two loads succeeds.
    if (translator.load(QLocale(), name, QStringLiteral("_"), translations)
        || translator.load(name + QStringLiteral("_en"), translations))
        QCoreApplication::installTranslator(&translator);
    engine.load(document);
    // A document that fails to build yields no root object, so loaded turns false.
    loaded = !engine.rootObjects().isEmpty();
}

void Data::attach(Core *core)
{
    connect(this, &Data::sgConvert, core, &Core::slConvert);
    connect(this, &Data::sgConvertFields, core, &Core::slConvertFields);
    connect(this, &Data::sgCancel, core, &Core::slCancel);
    connect(this, &Data::sgReadFormat, core, &Core::slReadFormat);
    connect(this, &Data::sgListFolder, core, &Core::slListFolder);

    // Goes through notifyWait rather than straight to sgWait, so that gathered events are flushed
    // first.
    connect(core, &Core::sgWait, this, &Data::notifyWait);
    connect(core, &Core::sgCommandFailed, this, &Data::sgCommandFailed);
    connect(core, &Core::sgResampStarted, this, &Data::sgResampStarted);
    connect(core, &Core::sgProgress, this, &Data::sgProgress);
    // Started and progress reach the window twice: once as their own signal, at once, and once
    // inside the next sgFileEvents batch.
    connect(core, &Core::sgResampStarted, this, [this](const QString &fileName) {
        gatherEvent({{QStringLiteral("fileName"), fileName}, {QStringLiteral("event"), QStringLiteral("started")}});
    });
    connect(core, &Core::sgProgress, this, [this](const QString &fileName, double fraction) {
        gatherEvent({{QStringLiteral("fileName"), fileName}, {QStringLiteral("event"), QStringLiteral("progress")},
                     {QStringLiteral("fraction"), fraction}});
    });
    // Each outcome becomes a map once and is used both for sgFileFinished and for the gathered
    // finished event.
    connect(core, &Core::sgFileEnded, this, [this](const QString &fileName, const FileOutcome &outcome) {
        const QVariantMap map = outcome.toMap();
        emit sgFileFinished(fileName, map);
        gatherEvent({{QStringLiteral("fileName"), fileName}, {QStringLiteral("event"), QStringLiteral("finished")},
                     {QStringLiteral("outcome"), map}});
    });
    // slFileOutcome splits an outcome into the signal that matches its status.
    connect(core, &Core::sgFileOutcome, this, &Data::slFileOutcome);
    connect(core, &Core::sgFormatRead, this, &Data::sgFormatRead);
    // Each format answer is forwarded at once and also gathered for sgFormatsRead.
    connect(core, &Core::sgFormatRead, this, &Data::gatherFormat);
    connect(core, &Core::sgFolderListed, this, &Data::sgFolderListed);
}

void Data::notifyWait(bool wait)
{
    // The end of a batch comes after every event of its files.
    flushEvents();
    // Because of the flush above, a handler of sgWait(false) has already received every event of
    // the batch.
    emit sgWait(wait);
}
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
    // Each input whose output path already exists adds that path, in input order, so two inputs
    // with the same output add it twice.
    QStringList existing;
    for (const QString &input : inputPaths) {
        const QString output = ::outputPathFor(folder, suffix, input);
        if (QFileInfo::exists(output))
            existing.append(output);
    }
    return existing;
}

QVariantList Data::planOutputs(const QString &folder, const QString &suffix,
                               const QStringList &inputPaths, const QVariantMap &written,
                               bool onlyTaken) const
{
    // Turns the window's map into the QHash of strings that ::planOutputs takes.
    QHash<QString, QString> writtenFrom;
    for (auto it = written.begin(); it != written.end(); ++it)
        writtenFrom.insert(it.key(), it.value().toString());
    // planOutputs checks the disk through this function.
    const auto exists = [](const QString &path) { return QFileInfo::exists(path); };
    QVariantList entries;
    for (const PlannedOutput &p : ::planOutputs(folder, suffix, inputPaths, writtenFrom, exists)) {
        // With onlyTaken, only entries whose taken() is true are returned.
        if (!onlyTaken || p.taken())
            entries.append(p.toMap());
    }
    return entries;
}

void Data::doPlanOutputs(int ticket, QString folder, QString suffix, QStringList inputPaths,
                         QVariantMap written)
{
    // The arguments are copied into the task, which runs on the pool thread; the result is emitted
    // back on this object's thread through a queued call, and the ticket lets the window match
    // each answer to its request.
    planPool.start([this, ticket, folder, suffix, inputPaths, written] {
        const QVariantList taken = planOutputs(folder, suffix, inputPaths, written, true);
        QMetaObject::invokeMethod(this, [this, ticket, taken] { emit sgOutputsPlanned(ticket, taken); },
                                  Qt::QueuedConnection);
    });
}

bool Data::folderExists(const QString &folder) const
{
    return QFileInfo(folder).isDir();
}

QString Data::createFolder(const QString &folder) const
{
    // An existing folder counts as success, so calling this twice is harmless.
    if (QFileInfo(folder).isDir())
        return {};
    if (QFileInfo::exists(folder))
        return QStringLiteral("%1 is a file, not a folder").arg(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 could not be made (no permission, or a read-only disk)").arg(folder);
    return {};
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
    // A URL that is not a local file is returned whole, as its string.
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

namespace {

// The desktop's handler first; xdg-open when Qt finds none (as on a bare window manager).
bool openWithDesktop(const QString &path)
{
    // startDetached only reports whether xdg-open could be started, not whether it found a
    // program.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path))
           || QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

} // namespace

QString Data::openFolder(const QString &folder) const
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 no longer exists").arg(folder);
    if (!openWithDesktop(folder))
        return QStringLiteral("no file manager is set up to open %1").arg(folder);
    return {};
}

QString Data::openFile(const QString &file) const
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("the file %1 no longer exists").arg(file);
    if (!openWithDesktop(file))
        return QStringLiteral("no program is set up to open %1").arg(file);
    return {};
}

void Data::copyText(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

QString Data::version() const
{
    return QStringLiteral(VTC_VERSION);
}

void Data::doConvert(QString command) { emit sgConvert(command); }
void Data::doConvertFields(QStringList fields) { emit sgConvertFields(fields); }
void Data::doCancel() { emit sgCancel(); }
void Data::doChooseFolder(QString purpose, QString title, QString startFolder)
{
    // The pointer is null when nothing loaded or the root object is not a QWindow.
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().value(0));
    // The purpose is echoed back so the window can tell which request this chosen folder answers.
    chooseFolder(window, title, startFolder, [this, purpose](const QString &folder) {
        emit sgFolderChosen(purpose, folder);
    });
}

void Data::doReadFormat(QString fileName) { emit sgReadFormat(fileName); }
void Data::doListFolder(QString folder) { emit sgListFolder(folder); }
