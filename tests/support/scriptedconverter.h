#pragma once

#include "audio/fileconverter.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

// Counts what all stand-in converters of one test did.
struct ConverterLog
{
    std::atomic_int active{0};
    std::atomic_int maxActive{0};
    std::atomic_int calls{0};
};

// A stand-in converter that follows the contract of convert() and behaves by the input's
// file name: "fail" fails with a reason, "slow" takes up to five seconds (reporting
// progress, stopping on cancel), "late" takes 300 ms, anything else converts at once.
class ScriptedConverter : public FileConverter
{
    Q_OBJECT
public:
    explicit ScriptedConverter(std::shared_ptr<ConverterLog> log) : log(std::move(log)) {}

    FileOutcome convertFile(const ConvertParams &params, const ConvertControl &control) override
    {
        ConvertReport report;
        return FileOutcome::ofConversion(convert(params, &report, control), report);
    }

    // The same, as an in-process conversion's result code and report.
    int convert(const ConvertParams &params, ConvertReport *report, const ConvertControl &control)
    {
        const int now = ++log->active;
        int seen = log->maxActive.load();
        while (now > seen && !log->maxActive.compare_exchange_weak(seen, now)) {
        }
        ++log->calls;
        const int result = run(params, report, control);
        --log->active;
        return result;
    }

private:
    int run(const ConvertParams &params, ConvertReport *report, const ConvertControl &control)
    {
        const QString name = QFileInfo(params.inputPath).fileName();
        if (name.contains("fail")) {
            report->reason = "scripted failure of " + name;
            return kFailed;
        }
        const int steps = name.contains("slow") ? 500 : name.contains("late") ? 30 : 0;
        for (int i = 0; i < steps; ++i) {
            if (control.cancelled())
                return kCancelled;
            if (control.progress && i % 10 == 0)
                control.progress(double(i) / steps);
            QThread::msleep(10);
        }
        report->outputPath = params.outputPath;
        report->input.sampleRate = 48000;
        return kConverted;
    }

    std::shared_ptr<ConverterLog> log;
};

inline std::function<std::unique_ptr<FileConverter>()> scriptedFactory(std::shared_ptr<ConverterLog> log)
{
    return [log] { return std::make_unique<ScriptedConverter>(log); };
}
