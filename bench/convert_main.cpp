// vtc-bench-convert: converts files headless through the converter's real path (the
// controller, its batch runner and worker processes), waits for the batch to end, prints
// every failure and exits non-zero if any file did not convert.
//
//   vtc-bench-convert [--jobs N] [--worker PATH] RATE CHANNELS BITS OUTPUT_FOLDER FILE...

#include "core/core.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

bool quiet = true;

// The controller and the worker log every step with qDebug; a benchmark run keeps only
// warnings unless asked for more.
void messageFilter(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && quiet)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct Tally
{
    int converted = 0;
    int failed = 0;
    int cancelled = 0;
    QString commandError;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(messageFilter);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Converts files through the converter's worker processes, as the window does."));
    parser.addHelpOption();
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
        QStringLiteral("Files converted at once (default: as the window, one per core, at most 8)."),
        QStringLiteral("n"));
    const QCommandLineOption workerOption(QStringLiteral("worker"),
        QStringLiteral("The worker executable (default: vesk-tarnel-worker beside this program)."),
        QStringLiteral("path"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
        QStringLiteral("Show the controller's and the workers' debug log."));
    parser.addOptions({jobsOption, workerOption, verboseOption});
    parser.addPositionalArgument(QStringLiteral("rate"), QStringLiteral("Output sample rate, Hz."));
    parser.addPositionalArgument(QStringLiteral("channels"), QStringLiteral("Output channel count."));
    parser.addPositionalArgument(QStringLiteral("bits"), QStringLiteral("Output bits per sample."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Output folder."));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Input files."), QStringLiteral("files..."));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.size() < 5) {
        err << "vtc-bench-convert: expected RATE CHANNELS BITS OUTPUT_FOLDER FILE...\n";
        return 2;
    }
    bool jobsOk = true;
    const int jobs = parser.isSet(jobsOption) ? parser.value(jobsOption).toInt(&jobsOk)
                                              : std::clamp(QThread::idealThreadCount(), 1, 8);
    if (!jobsOk || jobs < 1) {
        err << "vtc-bench-convert: --jobs wants a whole number of at least 1\n";
        return 2;
    }
    quiet = !parser.isSet(verboseOption);
    // The workers inherit the environment: they stay as quiet as this program.
    if (quiet && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    const QString outputFolder = QDir(args.at(3)).absolutePath();
    if (!QDir().mkpath(outputFolder)) {
        err << "vtc-bench-convert: cannot create the output folder " << outputFolder << "\n";
        return 2;
    }

    // The same fields the window sends: rate, channels, bits, the extra value, the output
    // folder, an empty name suffix, then the inputs.
    QStringList fields{QStringLiteral("$DoConvert"), args.at(0), args.at(1), args.at(2),
                       QStringLiteral("0"), outputFolder + QLatin1Char('/'), QString()};
    fields += args.mid(4);
    const int fileCount = args.size() - 4;

    Tally tally;
    {
        // Without options, the very controller the window makes; otherwise the same with
        // another worker or another number of files at once.
        std::unique_ptr<Core> made = parser.isSet(jobsOption) || parser.isSet(workerOption)
            ? std::make_unique<Core>(Core::workerFactory(parser.isSet(workerOption)
                                                             ? parser.value(workerOption)
                                                             : Core::defaultWorkerPath()),
                                     jobs)
            : std::make_unique<Core>();
        Core &core = *made;
        QObject::connect(&core, &Core::sgFileOutcome, [&](const QString &file, const FileOutcome &outcome) {
            switch (outcome.status) {
            case FileOutcome::Status::Converted:
                ++tally.converted;
                break;
            case FileOutcome::Status::Cancelled:
                ++tally.cancelled;
                QTextStream(stdout) << "CANCELLED " << file << "\n";
                break;
            default:
                ++tally.failed;
                QTextStream(stdout) << "FAILED " << file << ": " << outcome.reason() << "\n";
            }
        });
        QObject::connect(&core, &Core::sgCommandFailed,
                         [&](const QString &reason) { tally.commandError = reason; });
        QObject::connect(&core, &Core::sgWait, [&](bool wait) {
            if (!wait)
                app.quit();
        });
        core.slConvertFields(fields);
        app.exec();
    }
    if (!tally.commandError.isEmpty()) {
        QTextStream(stdout) << "COMMAND REFUSED: " << tally.commandError << "\n";
        return 1;
    }
    const int reported = tally.converted + tally.failed + tally.cancelled;
    if (reported != fileCount) {
        QTextStream(stdout) << "MISSING OUTCOMES: " << reported << " of " << fileCount << " files reported\n";
        return 1;
    }
    return tally.failed + tally.cancelled == 0 ? 0 : 1;
}
