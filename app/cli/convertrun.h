#pragma once

#include "app/cli/cliopts.h"
#include "app/cli/fileresult.h"
#include "app/cli/inputsource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <deque>

class Core;
class CoreResults;

// One run of the command-line converter: hands the inputs to the controller a batch at a
// time, skips files whose output is already complete, and writes one result per file.
class ConvertRun : public QObject
{
    Q_OBJECT
public:
    // Results go to out; progress goes to err when showProgress is set.
    ConvertRun(const CliOptions &options, Core *core, FILE *out, FILE *err, bool showProgress,
               QObject *parent = nullptr);

    // Starts the run; sgFinished(exit status) follows when every file has its result.
    void start();

public slots:
    // Stops the run after a signal: queued files are reported cancelled, no new ones start.
    void slInterrupt(int signal);

signals:
    void sgFinished(int exitStatus);

private:
    // One input of the run, from the moment it is read until its result is written.
    // Results are written in input order, as the window lists them.
    struct Entry
    {
        QString input;
        quint64 batch = 0;   // the batch it was sent in; 0: decided here, not sent
        bool hasResult = false;
        FileResult result;
    };

    void pump();
    void sendBatch(const QStringList &inputs);
    void finishIfDone();
    void onFileDone(FileResult result);
    void onBatchDone();
    void settle(Entry &entry, const FileResult &result);
    void writeReadyResults();
    void emitResult(const FileResult &result);
    void drawProgress();
    void clearProgress();

    CliOptions options;
    Core *core;
    CoreResults *results;
    FILE *out;
    FILE *err;
    bool showProgress;
    InputSource source;
    bool exhausted = false;
    int interruptedBy = 0;
    bool finished = false;
    std::deque<Entry> entries;        // read and not yet written, in input order
    std::deque<quint64> batches;      // batches sent and not yet ended, in order
    quint64 lastBatch = 0;
    QString batchRefusal;             // why the controller refused the oldest batch
    QSet<QString> claimedOutputs;   // absolute output paths of this run so far
    QSet<QString> sweptFolders;     // output folders cleared of abandoned temporary files
    QString current;                // the file most recently started
    QHash<QString, double> running; // files under way and the fraction of each done
    qint64 done = 0;
    int failed = 0;
    int cancelled = 0;
    int skipped = 0;
    int converted = 0;
    QElapsedTimer clock;
    QTimer progressTimer;
    bool progressShown = false;
};
