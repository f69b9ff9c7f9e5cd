// vtc-bench-window: the window with many files, measured in-process. It writes N tiny WAV
// files, starts the real window document with the real controller (offscreen unless
// QT_QPA_PLATFORM says otherwise), adds their folder as "Add folder…" does, and reports:
// how long until every file is listed and until every format is read (files per second),
// the longest time the interface thread did not get to run a 10 ms timer; then converts
// them all into a fresh folder as Convert does, and reports the longest stall while
// converting, how long after the last output the summary came, and the processor time the
// window spends in the 3 s after it (an idle window spends next to none); and the
// process's memory (resident, its own, and what it has allocated and in use) at the start,
// with the files listed, after Clear all, and after listing the same files once more and
// clearing them again.
//
//   vtc-bench-window [N] [FOLDER]      (defaults: 5000, /tmp/vtc-bench-window/N)

#include "bridge/data.h"
#include "bridge/freedmemory.h"
#include "core/core.h"

#include <QApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlProperty>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <malloc.h>
#include <sys/resource.h>

namespace {

void messageFilter(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Resident memory of this process in MB, from /proc.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Resident memory of this process that is its own (anonymous mappings and the heap), in
// MB: the rest of the resident figure is library code and data mapped from files, which
// grows as more of the program is used and which the system can take back at any time.
double privateMb()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    bool fromFile = false;
    long kb = 0;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping's first line: "start-end perms offset dev inode [path]".
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
            fromFile = fields.size() >= 6 && fields[5].startsWith('/');
        else if (line.startsWith("Rss:") && !fromFile)
            kb += fields.value(1).toLong();
    }
    return kb / 1024.0;
}

// Memory the program holds allocated through malloc, in MB: what it uses, apart from the
// freed memory the allocator keeps.
double allocatedMb()
{
    const struct mallinfo2 info = mallinfo2();
    return (info.uordblks + info.hblkhd) / 1048576.0;
}

// N mono 16-bit WAV files of 100 samples each, written once and kept between runs.
bool writeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/tone-%2.wav").arg(folder).arg(i, 6, 10, QLatin1Char('0'));
        if (QFile::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        const quint32 frames = 100;
        file.write("RIFF");
        out << quint32(36 + frames * 2);
        file.write("WAVEfmt ");
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000)
            << quint16(2) << quint16(16);
        file.write("data");
        out << quint32(frames * 2);
        for (quint32 f = 0; f < frames; ++f)
            out << qint16((f * 37) % 2000);
    }
    return true;
}

// Processor time (user and system) of this process so far, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// When the newest file in folder was last modified (ms since the epoch), and how many
// files it holds.
qint64 newestFile(const QString &folder, int *count)
{
    qint64 newest = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    *count = entries.size();
    for (const QFileInfo &info : entries)
        newest = std::max(newest, info.lastModified().toMSecsSinceEpoch());
    return newest;
}

} // namespace

int main(int argc, char *argv[])
{
    keepFreedMemoryReturnable();   // as the program's main does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageFilter);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("vtc-bench-window"));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QStringLiteral("/tmp/vtc-bench-window/%1").arg(count);
    if (!writeFiles(folder, count)) {
        std::fprintf(stderr, "cannot write the files into %s\n", qPrintable(folder));
        return 2;
    }

    Core core;
    Data data(&core, Data::defaultDocument());
    if (!data.isLoaded()) {
        std::fprintf(stderr, "cannot load the window\n");
        return 2;
    }
    QObject *window = data.qmlEngine().rootObjects().value(0);
    QObject *files = qvariant_cast<QObject *>(window->property("files"));
    // The window as a user first sees it: shown, drawn and idle for a second.
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    app.exec();
    const double startMb = residentMb();
    const double startPrivateMb = privateMb();
    const double startAllocatedMb = allocatedMb();

    QElapsedTimer clock;
    // The longest gap between two ticks of a 10 ms timer on the interface thread (each
    // gap over 150 ms is also reported as it happens).
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart() - 10;
        if (gap > 150)
            std::fprintf(stderr, "stall of %lld ms at %.2f s\n", static_cast<long long>(gap), clock.elapsed() / 1000.0);
        longestStall = std::max(longestStall, gap);
    });

    double listedAt = -1, formatsAt = -1;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int listed = files->property("count").toInt();
        const int known = files->property("formatsKnown").toInt();
        if (listedAt < 0 && listed >= count)
            listedAt = clock.elapsed() / 1000.0;
        if (formatsAt < 0 && known >= count) {
            formatsAt = clock.elapsed() / 1000.0;
            app.quit();
        }
        if (clock.elapsed() > 600000)
            app.quit();
    });

    clock.start();
    sinceTick.start();
    heartbeat.start();
    watch.start();
    QMetaObject::invokeMethod(window, "addPaths", Q_ARG(QVariant, QVariant(QStringList{folder})));
    app.exec();
    const qint64 listingStall = longestStall;
    const double listedMb = residentMb();
    const double listedPrivateMb = privateMb();
    const double listedAllocatedMb = allocatedMb();

    // Convert them all into a fresh folder, as Convert does, and wait for the summary.
    const QString outFolder = folder + QStringLiteral("-out");
    QDir(outFolder).removeRecursively();
    QDir().mkpath(outFolder);
    QObject *output = qvariant_cast<QObject *>(window->property("output"));
    QObject *batch = qvariant_cast<QObject *>(window->property("batch"));
    output->setProperty("besideInputs", false);
    output->setProperty("folder", outFolder);
    longestStall = 0;
    sinceTick.restart();
    qint64 summaryAtMs = 0;
    QTimer summaryWatch;
    summaryWatch.setInterval(5);
    QObject::connect(&summaryWatch, &QTimer::timeout, [&] {
        if (window->property("showSummary").toBool() && !batch->property("running").toBool()) {
            summaryAtMs = QDateTime::currentMSecsSinceEpoch();
            app.quit();
        }
    });
    QElapsedTimer converting;
    converting.start();
    QTimer::singleShot(0, window, [&] {
        QMetaObject::invokeMethod(window, "startConversion", Q_ARG(QVariant, QVariant()));
        summaryWatch.start();
    });
    QTimer::singleShot(1800000, &app, &QCoreApplication::quit);
    app.exec();
    summaryWatch.stop();
    const double convertSeconds = converting.elapsed() / 1000.0;
    const qint64 convertStall = longestStall;
    int written = 0;
    const qint64 lastOutputMs = newestFile(outFolder, &written);
    sinceTick.restart();   // the scan above is this program's, not the window's
    const QVariantMap counts = batch->property("counts").toMap();
    const double convertedMb = residentMb();
    const double convertedPrivateMb = privateMb();
    const double convertedAllocatedMb = allocatedMb();

    // The 3 s after the summary: the window should have nothing left to do.
    const double cpuBefore = cpuSeconds();
    QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    app.exec();
    const double idleCpu = cpuSeconds() - cpuBefore;

    // Every other row selected and removed, as Ctrl+click and Delete would (the most
    // scattered removal there is), then Clear all, and the memory a moment later.
    longestStall = 0;
    sinceTick.restart();
    QObject *rows = qvariant_cast<QObject *>(files->property("model"));
    for (int i = 0; i < count; i += 2)
        QMetaObject::invokeMethod(rows, "setProperty", Q_ARG(int, i), Q_ARG(QString, QStringLiteral("selected")),
                                  Q_ARG(QVariant, true));
    QTimer::singleShot(0, window, [&] {
        sinceTick.restart();
        QMetaObject::invokeMethod(window, "removeSelected");
    });
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    app.exec();
    const qint64 removingStall = longestStall;
    const int leftAfterRemoving = files->property("count").toInt();

    longestStall = 0;
    sinceTick.restart();
    QMetaObject::invokeMethod(window, "clearAll");
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    app.exec();
    const qint64 clearingStall = longestStall;
    const double clearedMb = residentMb();
    const double clearedPrivateMb = privateMb();
    const double clearedAllocatedMb = allocatedMb();

    // The same folder listed once more and cleared again: what stays after the first
    // Clear all is reused, not added to.
    int relistedFormats = 0;
    QTimer relistWatch;
    relistWatch.setInterval(20);
    QObject::connect(&relistWatch, &QTimer::timeout, [&] {
        relistedFormats = files->property("formatsKnown").toInt();
        if (relistedFormats >= count)
            app.quit();
    });
    relistWatch.start();
    QTimer::singleShot(600000, &app, &QCoreApplication::quit);
    QMetaObject::invokeMethod(window, "addPaths", Q_ARG(QVariant, QVariant(QStringList{folder})));
    app.exec();
    relistWatch.stop();
    QMetaObject::invokeMethod(window, "clearAll");
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    app.exec();
    const double reclearedMb = residentMb();
    const double reclearedPrivateMb = privateMb();
    const double reclearedAllocatedMb = allocatedMb();

    std::printf("files %d\nlisted in %.2f s (%.0f files/s)\nformats read in %.2f s (%.0f files/s)\n"
                "converted %d, failed %d, %d outputs written in %.2f s\n"
                "summary %lld ms after the last output was written\n"
                "processor time in the 3 s after the summary: %.2f s\n"
                "longest stall while adding %lld ms, while converting %lld ms, while removing every other row %lld ms (%d left), while clearing %lld ms\n"
                "memory %.0f MB at start, %.0f MB listed, %.0f MB converted, %.0f MB after Clear all, %.0f MB after listing again and Clear all\n"
                "of which its own (not mapped from files) %.0f, %.0f, %.0f, %.0f, %.0f MB\n"
                "allocated and in use (the allocator's count) %.1f, %.1f, %.1f, %.1f, %.1f MB\n",
                count, listedAt, listedAt > 0 ? count / listedAt : 0.0, formatsAt,
                formatsAt > 0 ? count / formatsAt : 0.0, counts.value(QStringLiteral("converted")).toInt(),
                counts.value(QStringLiteral("failed")).toInt(), written, convertSeconds,
                static_cast<long long>(summaryAtMs - lastOutputMs), idleCpu,
                static_cast<long long>(listingStall), static_cast<long long>(convertStall),
                static_cast<long long>(removingStall), leftAfterRemoving, static_cast<long long>(clearingStall), startMb, listedMb, convertedMb, clearedMb, reclearedMb,
                startPrivateMb, listedPrivateMb, convertedPrivateMb, clearedPrivateMb, reclearedPrivateMb,
                startAllocatedMb, listedAllocatedMb, convertedAllocatedMb, clearedAllocatedMb, reclearedAllocatedMb);
    return listedAt > 0 && formatsAt > 0 && written == count && relistedFormats >= count ? 0 : 1;
}
