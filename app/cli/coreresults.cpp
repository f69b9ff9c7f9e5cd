/*
 * Relays the controller's signals as file-level signals for ConvertRun. Each outcome becomes a
 * FileResult with an empty output, sgWait(false) counts as the end of a batch, and sgWait(true) is
 * dropped.
 */
#include "app/cli/coreresults.h"

#include "core/core.h"

CoreResults::CoreResults(Core *core, QObject *parent) : QObject(parent)
{
    connect(core, &Core::sgResampStarted, this, &CoreResults::sgFileStarted);
    connect(core, &Core::sgProgress, this, &CoreResults::sgFileProgress);
    connect(core, &Core::sgFileOutcome, this, [this](const QString &input, const FileOutcome &outcome) {
        emit sgFileDone(FileResult{input, QString(), outcome});
    });
    connect(core, &Core::sgCommandFailed, this, &CoreResults::sgBatchRefused);
    connect(core, &Core::sgWait, this, [this](bool wait) {
        if (!wait)
            emit sgBatchDone();
    });
}
