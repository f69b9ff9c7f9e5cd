// vtc-bench-probe: reads the formats of N files through the controller alone (its probe
// thread and worker, no window), as the window asks for them: one request per file, all
// at once. Reports files per second, so that the probing pipeline can be told apart from
// the window's own cost of showing the answers.
//
//   vtc-bench-probe FOLDER      (every file directly in FOLDER)

#include "core/core.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    if (argc < 2) {
        std::fprintf(stderr, "usage: vtc-bench-probe FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QStringList files;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no files in %s\n", argv[1]);
        return 2;
    }
    Core core;
    int answered = 0, readable = 0;
    QObject::connect(&core, &Core::sgFormatRead, &app, [&](const QString &, const QVariantMap &format) {
        readable += format.isEmpty() ? 0 : 1;
        if (++answered == files.size())
            app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    for (const QString &file : files)
        core.slReadFormat(file);
    app.exec();
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("files %d, readable %d\nformats read in %.2f s (%.0f files/s)\n", int(files.size()), readable,
                seconds, files.size() / seconds);
    return 0;
}
