#pragma once

#include "app/cli/fileresult.h"

#include <QObject>

class Core;

// What the command line hears from the controller: files starting and moving on, each
// file's outcome in command order, a refused batch, and the end of each batch.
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
};
