// vesk-tarnel-convert: the converter on the command line. The same controller, worker
// processes, output naming and safety rules as the window, without a window.

#include "app/cli/cliopts.h"
#include "app/cli/convertrun.h"
#include "core/core.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The controller and the workers log every step for developers; a user sees warnings only.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "vesk-tarnel-convert: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("vesk-tarnel-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VTC_VERSION));
    qInstallMessageHandler(messageHandler);
    // The workers inherit the environment and stay as quiet as this program.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");

    const CliParse parse = parseCliArguments(app.arguments().mid(1));
    switch (parse.action) {
    case CliParse::Help:
        std::fputs(qPrintable(cliHelpText()), stdout);
        return 0;
    case CliParse::Version:
        std::printf("vesk-tarnel-convert %s\n", VTC_VERSION);
        return 0;
    case CliParse::UsageError:
        std::fprintf(stderr, "vesk-tarnel-convert: %s\nTry 'vesk-tarnel-convert --help' for more.\n",
                     qPrintable(parse.error));
        return 2;
    case CliParse::Run:
        break;
    }

    // Ctrl+C and SIGTERM stop the run cleanly: running conversions are cancelled, their
    // temporary files removed, and every file sent gets its result.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("vesk-tarnel-convert: pipe");
        return 1;
    }
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    const CliOptions &options = parse.options;
    const int jobs = options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
    int status = 0;
    {
        Core core(Core::workerFactory(Core::defaultWorkerPath()), jobs);
        ConvertRun run(options, &core, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &run, [&run] {
            unsigned char byte = 0;
            while (::read(signalPipe[0], &byte, 1) == 1)
                run.slInterrupt(byte);
        });
        QObject::connect(&run, &ConvertRun::sgFinished, &app, [&status](int s) {
            status = s;
            QCoreApplication::exit(s);
        });
        run.start();
        app.exec();
    }
    return status;
}
