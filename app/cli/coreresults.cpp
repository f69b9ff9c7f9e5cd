#include "app/cli/coreresults.h"

#include "core/core.h"

CoreResults::CoreResults(Core *core, QObject *parent) : QObject(parent)
{
    connect(core, &Core::sgResampStarted, this, &CoreResults::sgFileStarted);
    connect(core, &Core::sgProgress, this, &CoreResults::sgFileProgress);
    connect(core, &Core::sgResampReport, this, [this](const QString &, const QVariantMap &map) {
        pendingReport = ConvertReport::fromMap(map);
    });
    connect(core, &Core::sgResampReady, this, [this](const QString &input) {
        FileResult r;
        r.input = input;
        r.status = FileResult::Converted;
        r.report = pendingReport;
        r.output = pendingReport.outputPath;
        pendingReport = ConvertReport();
        emit sgFileDone(r);
    });
    connect(core, &Core::sgResampFailed, this, [this](const QString &input, const QString &reason) {
        FileResult r;
        r.input = input;
        r.status = FileResult::Failed;
        r.reason = reason;
        emit sgFileDone(r);
    });
    connect(core, &Core::sgResampCancelled, this, [this](const QString &input) {
        FileResult r;
        r.input = input;
        r.status = FileResult::Cancelled;
        emit sgFileDone(r);
    });
    connect(core, &Core::sgCommandFailed, this, &CoreResults::sgBatchRefused);
    connect(core, &Core::sgWait, this, [this](bool wait) {
        if (!wait)
            emit sgBatchDone();
    });
}
