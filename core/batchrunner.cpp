/*
 * run() parses and vets a command, then convertAll() shares its files among lanes. Each lane is a
 * thread with its own converter that claims the next unclaimed index under a mutex. convertOne()
 * turns one file into an outcome, skipping refused or cancelled files. Outcomes are stored by
 * index, and whichever lane fills the gap at nextReport flushes the ready run in command order.
 */
#include "core/batchrunner.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <thread>

BatchRunner::BatchRunner(ConverterFactory factory, int parallelism, QObject *parent)
    : QObject(parent), factory(std::move(factory)), parallelism(std::max(1, parallelism))
{
}

void BatchRunner::run(const QStringList &fields, const std::atomic_bool &cancel)
{
    // Both the refusal path and the normal path end with sgWait(false).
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
    // Refusals are set before convertAll counts convertible files, so refused files do not claim
    // lanes.
    refuseUnsafeFiles(cmd.files);
    convertAll(cmd, cancel);
    emit sgWait(false);
}

void BatchRunner::convertAll(const ConversionCommand &cmd, const std::atomic_bool &cancel)
{
    const int count = cmd.files.size();
    const int convertible = int(std::count_if(cmd.files.begin(), cmd.files.end(),
                                              [](const BatchFile &f) { return f.refusal.isEmpty(); }));
    // Lanes count only convertible files, with at least one lane. For example, 10 files with 3
    // refused and parallelism 4 give 4 lanes, while 2 convertible files give 2. The converters
    // only grow.
    const int lanes = std::clamp(convertible, 1, parallelism);
    while (int(converters.size()) < lanes)
        converters.push_back(factory());

    // An empty optional means the file has not ended yet.
    std::vector<std::optional<FileOutcome>> outcomes(static_cast<size_t>(count));
    std::mutex mutex;
    int next = 0;
    int nextReport = 0;

    // Converts files until none is left, on one converter.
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
            FileOutcome outcome = convertOne(cmd, file, converter, cancel);
            emit sgFileEnded(file.inputPath, outcome);
            std::lock_guard<std::mutex> lock(mutex);
            outcomes[size_t(index)] = std::move(outcome);
            // This runs under the mutex, so two lanes cannot interleave ordered reports. With
            // files 0 and 2 done and 1 pending, only 0 goes out; when 1 ends, 1 and 2 follow
            // together.
            while (nextReport < count && outcomes[size_t(nextReport)]) {
                const QString &fileName = cmd.files.at(nextReport).inputPath;
                const FileOutcome &reported = *outcomes[size_t(nextReport)];
                if (reported.status == FileOutcome::Status::Cancelled)
                    qDebug().noquote() << "cancelled:" << fileName;
                else if (!reported.converted())
                    qDebug().noquote() << "failed:" << fileName << "-" << reported.reason();
                emit sgFileOutcome(fileName, reported);
                ++nextReport;
            }
        }
    };

    std::vector<std::thread> threads;
    for (int i = 1; i < lanes; ++i)
        threads.emplace_back(lane, converters[size_t(i)].get());
    // The calling thread is lane 0 on converters[0]; the joins wait for the other lanes.
    lane(converters[0].get());
    for (std::thread &t : threads)
        t.join();
}

FileOutcome BatchRunner::convertOne(const ConversionCommand &cmd, const BatchFile &file,
                                    FileConverter *converter, const std::atomic_bool &cancel)
{
    if (!file.refusal.isEmpty())
        return FileOutcome::failed(file.refusal);
    if (cancel.load())
        return FileOutcome::cancelled();
    ConvertParams params = cmd.params;
    params.inputPath = QFileInfo(file.inputPath).absoluteFilePath();
    params.outputPath = QFileInfo(file.outputPath).absoluteFilePath();
    const QString fileName = file.inputPath;
    ConvertControl control;
    control.cancel = &cancel;
    control.progress = [this, fileName](double f) { emit sgProgress(fileName, f); };
    emit sgResampStarted(fileName);
    FileOutcome outcome = converter->convertFile(params, control);
    // When the converter leaves the report's path empty, the absolute output path that was asked
    // for is filled in.
    if (outcome.converted() && outcome.report.outputPath.isEmpty())
        outcome.report.outputPath = params.outputPath;
    return outcome;
}
