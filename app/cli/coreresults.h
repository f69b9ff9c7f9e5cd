#pragma once

#include "app/cli/fileresult.h"

#include <QObject>

class Core;

// Turns the controller's per-file signals into one FileResult per file, and tells when a
// batch has ended. The only place of the command line that knows those signals.
class CoreResults : public QObject
{
    Q_OBJECT
public:
    explicit CoreResults(Core *core, QObject *parent = nullptr);

signals:
    void sgFileStarted(QString input);
    void sgFileProgress(QString input, double fraction);
    void sgFileDone(FileResult result);
    void sgBatchRefused(QString reason);
    void sgBatchDone();

private:
    ConvertReport pendingReport;   // the report that precedes a file's "converted" signal
};
