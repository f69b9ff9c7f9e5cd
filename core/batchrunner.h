#pragma once

#include "audio/fileconverter.h"
#include "core/conversioncommand.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using ConverterFactory = std::function<std::unique_ptr<FileConverter>()>;

// Runs one command's batch, blocking, on the calling thread: parses it, converts its files
// on up to `parallelism` converters at once, and reports every file's outcome twice: once
// as soon as the file ends (sgFileEnded), and once in command order (sgFileOutcome), then
// the end of the batch.
class BatchRunner : public QObject
{
    Q_OBJECT
public:
    BatchRunner(ConverterFactory factory, int parallelism, QObject *parent = nullptr);

    // Blocks until every file has an outcome. The converters are created on first use and
    // kept for later batches, so that worker processes are started once.
    void run(const QStringList &fields, const std::atomic_bool &cancel);

signals:
    void sgWait(bool wait);
    void sgCommandFailed(QString reason);
    void sgResampStarted(QString fileName);
    void sgProgress(QString fileName, double fraction);
    // As soon as a file has ended, in the order files end.
    void sgFileEnded(QString fileName, FileOutcome outcome);
    // Every file's outcome exactly once, in command order: a file that ends early waits
    // for those listed before it.
    void sgFileOutcome(QString fileName, FileOutcome outcome);

private:
    void convertAll(const ConversionCommand &cmd, const std::atomic_bool &cancel);
    FileOutcome convertOne(const ConversionCommand &cmd, const BatchFile &file, FileConverter *converter,
                           const std::atomic_bool &cancel);

    ConverterFactory factory;
    int parallelism;
    std::vector<std::unique_ptr<FileConverter>> converters;
};
