// A worker process for the supervisor's tests: the real service loop around a converter
// that misbehaves on purpose, by the input's file name: "crash" aborts, "hang" stays
// silent forever, "tmp" announces and creates a temporary file and then hangs, "pid"
// succeeds and reports the worker's process id, "garbage" answers with a malformed line;
// anything else as the scripted stand-in. Header probes: "crash" aborts, "hang" stays
// silent, anything else reads as 1000 Hz per letter of the file's name.

#include "worker/workerservice.h"
#include "tests/support/scriptedconverter.h"

#include <QFile>

#include <cstdlib>
#include <unistd.h>

class HostileConverter : public FileConverter
{
    Q_OBJECT
public:
    FileOutcome convertFile(const ConvertParams &params, const ConvertControl &control) override
    {
        ConvertReport report;
        return FileOutcome::ofConversion(convert(params, &report, control), report);
    }

    bool probe(const QString &path, AudioFormat *format, QString *, const ConvertControl &) override
    {
        const QString name = QFileInfo(path).fileName();
        if (name.contains("crash"))
            std::abort();
        while (name.contains("hang"))
            ::pause();
        format->sampleRate = 1000.0 * name.size();
        return true;
    }

private:
    int convert(const ConvertParams &params, ConvertReport *report, const ConvertControl &control)
    {
        const QString name = QFileInfo(params.inputPath).fileName();
        if (name.contains("crash"))
            std::abort();
        if (name.contains("tmp")) {
            const QString temporary = params.outputPath + ".part";
            control.temporaryFile(temporary);
            QFile f(temporary);
            f.open(QIODevice::WriteOnly);
            f.write("partial");
            f.close();
        }
        if (name.contains("hang") || name.contains("tmp")) {
            for (;;)
                ::pause();
        }
        if (name.contains("garbage")) {
            // A converted file in a form no supervisor accepts, then silence.
            const char line[] = "{\"ev\":\"done\",\"outcome\":{\"status\":\"mostly\"}}\n";
            if (::write(STDOUT_FILENO, line, sizeof line - 1) < 0)
                std::abort();
            for (;;)
                ::pause();
        }
        if (name.contains("pid")) {
            report->reason = QString::number(::getpid());
            return kConverted;
        }
        return scripted.convert(params, report, control);
    }

    ScriptedConverter scripted{std::make_shared<ConverterLog>()};
};

int main()
{
    HostileConverter converter;
    return runWorkerService(STDIN_FILENO, STDOUT_FILENO, converter);
}

#include "fakeworker_main.moc"
