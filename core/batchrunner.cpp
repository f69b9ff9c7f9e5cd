#include "core/batchrunner.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <thread>

struct BatchRunner::Outcome
{
    bool done = false;
    int result = kFailed;
    ConvertReport report;
};

BatchRunner::BatchRunner(ConverterFactory factory, int parallelism, QObject *parent)
    : QObject(parent), factory(std::move(factory)), parallelism(std::max(1, parallelism))
{
}

void BatchRunner::run(const QStringList &fields, const std::atomic_bool &cancel)
{
    emit sgWait(true);
    qDebug().noquote() << fields.join(QLatin1Char(','));
    ConversionCommand cmd = parseCommandFields(fields);
    if (cmd.extraSeen)
        qDebug() << "str" << cmd.extraText << cmd.params.extraValue;
    if (!cmd.ok) {
        qDebug().noquote() << "command refused:" << cmd.error;
        emit sgCommandFailed(cmd.error);
        emit sgWait(false);
        return;
    }
    refuseUnsafeFiles(cmd.files);
    convertAll(cmd, cancel);
    emit sgWait(false);
}

void BatchRunner::convertAll(const ConversionCommand &cmd, const std::atomic_bool &cancel)
{
    const int count = cmd.files.size();
    const int convertible = int(std::count_if(cmd.files.begin(), cmd.files.end(),
                                              [](const BatchFile &f) { return f.refusal.isEmpty(); }));
    const int lanes = std::clamp(convertible, 1, parallelism);
    while (int(converters.size()) < lanes)
        converters.push_back(factory());

    std::vector<Outcome> outcomes(static_cast<size_t>(count));
    std::mutex mutex;
    int next = 0;
    int nextReport = 0;

    // Converts files until none is left, on one converter. Outcomes are reported in command
    // order: a file that finishes early waits for those listed before it.
    auto lane = [&](FileConverter *converter) {
        for (;;) {
            int index;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (next >= count)
                    return;
                index = next++;
            }
            const BatchFile &file = cmd.files.at(index);
            Outcome outcome;
            if (!file.refusal.isEmpty()) {
                outcome.report.reason = file.refusal;
            } else if (cancel.load()) {
                outcome.result = kCancelled;
            } else {
                ConvertParams params = cmd.params;
                params.inputPath = QFileInfo(file.inputPath).absoluteFilePath();
                params.outputPath = QFileInfo(file.outputPath).absoluteFilePath();
                const QString fileName = file.inputPath;
                ConvertControl control;
                control.cancel = &cancel;
                control.progress = [this, fileName](double f) { emit sgProgress(fileName, f); };
                emit sgResampStarted(fileName);
                outcome.result = converter->convert(params, &outcome.report, control);
                if (outcome.result == kConverted && outcome.report.outputPath.isEmpty())
                    outcome.report.outputPath = params.outputPath;
            }
            std::lock_guard<std::mutex> lock(mutex);
            outcomes[size_t(index)] = std::move(outcome);
            outcomes[size_t(index)].done = true;
            while (nextReport < count && outcomes[size_t(nextReport)].done) {
                report(cmd.files.at(nextReport).inputPath, outcomes[size_t(nextReport)]);
                ++nextReport;
            }
        }
    };

    std::vector<std::thread> threads;
    for (int i = 1; i < lanes; ++i)
        threads.emplace_back(lane, converters[size_t(i)].get());
    lane(converters[0].get());
    for (std::thread &t : threads)
        t.join();
}

void BatchRunner::report(const QString &fileName, const Outcome &outcome)
{
    switch (outcome.result) {
    case kConverted:
        emit sgResampReport(fileName, outcome.report.toMap());
        emit sgResampReady(fileName);
        return;
    case kCancelled:
        qDebug().noquote() << "cancelled:" << fileName;
        emit sgResampCancelled(fileName);
        return;
    default: {
        QString reason = outcome.report.reason;
        if (reason.isEmpty())
            reason = outcome.result == kInputNotOpened
                         ? QStringLiteral("This file is not an audio file that can be read.")
                         : QStringLiteral("The conversion failed for an unknown reason.");
        qDebug().noquote() << "failed:" << fileName << "-" << reason;
        emit sgResampFailed(fileName, reason);
    }
    }
}
