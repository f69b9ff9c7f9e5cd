#pragma once

#include "audio/fileconverter.h"
#include "core/conversioncommand.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using ConverterFactory = std::function<std::unique_ptr<FileConverter>()>;

// Runs one command's batch, blocking, on the calling thread: parses it, converts its files
// on up to `parallelism` converters at once, and reports every file's outcome in command
// order, each exactly once, then the end of the batch.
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
    void sgResampReport(QString fileName, QVariantMap report);
    void sgResampReady(QString fileName);
    void sgResampFailed(QString fileName, QString reason);
    void sgResampCancelled(QString fileName);

private:
    struct Outcome;
    void convertAll(const ConversionCommand &cmd, const std::atomic_bool &cancel);
    void report(const QString &fileName, const Outcome &outcome);

    ConverterFactory factory;
    int parallelism;
    std::vector<std::unique_ptr<FileConverter>> converters;
};
