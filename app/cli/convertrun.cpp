/*
 * Runs one command-line conversion. It pulls paths from InputSource in batches of up to 256 and
 * keeps at most two batches at the controller at once. Duplicate outputs and already complete
 * outputs are decided here, without the controller. Each path becomes an Entry in a deque, and
 * results are written only from the front, so output keeps input order while later files may
 * finish first. The end of a batch refills the pipeline through pump(), and finishIfDone() emits
 * the exit status, queued, once the source is used up or a signal stopped the run.
 */
#include "app/cli/convertrun.h"

#include "app/cli/coreresults.h"
#include "app/cli/progressline.h"
#include "audio/inputpath.h"
#include "audio/tempfile.h"
#include "core/conversioncommand.h"
#include "core/core.h"
#include "core/completeoutput.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Files handed to the controller in one batch, and batches waiting at once: enough to keep
// every worker busy across the end of a batch, few enough to read a long list lazily.
constexpr int kBatchSize = 256;
constexpr int kBatchesAhead = 2;

// Asks the terminal for its column count through the stream's descriptor. When the stream is not a
// terminal or reports zero columns, it falls back to 80.
int terminalWidth(FILE *stream)
{
    winsize ws{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

} // namespace

ConvertRun::ConvertRun(const CliOptions &options, Core *core, FILE *out, FILE *err,
                       bool showProgress, QObject *parent)
    : QObject(parent), options(options), core(core), results(new CoreResults(core, this)),
      out(out), err(err), showProgress(showProgress),
      source(options.inputs, options.listFile, options.outputFolder, options.suffix)
{
    // Each started file enters running at fraction 0. The progress handler below only updates
    // files already in running, so a late report cannot add back a file that onFileDone removed.
    connect(results, &CoreResults::sgFileStarted, this, [this](const QString &input) {
        current = input;
        running.insert(input, 0.0);
    });
    connect(results, &CoreResults::sgFileProgress, this, [this](const QString &input, double fraction) {
        if (running.contains(input))
            running.insert(input, fraction);
    });
    connect(results, &CoreResults::sgFileDone, this, &ConvertRun::onFileDone);
    // Kept until the batch ends; onBatchDone then uses it as the reason for every file of that
    // batch still without a result.
    connect(results, &CoreResults::sgBatchRefused, this, [this](const QString &reason) {
        batchRefusal = reason;
    });
    connect(results, &CoreResults::sgBatchDone, this, &ConvertRun::onBatchDone);
    progressTimer.setInterval(200);
    connect(&progressTimer, &QTimer::timeout, this, &ConvertRun::drawProgress);
}

// On either early failure, finished is set so that finishIfDone and slInterrupt do nothing more.
// The exit status is emitted through the event loop: 2 when the list cannot be read, 1 when the
// output folder cannot be made.
void ConvertRun::start()
{
    clock.start();
    QString error;
    if (!source.open(&error)) {
        std::fprintf(err, "vesk-tarnel-convert: %s\n", qPrintable(error));
        finished = true;
        QMetaObject::invokeMethod(this, [this] { emit sgFinished(2); }, Qt::QueuedConnection);
        return;
    }
    if (!options.outputFolder.isEmpty() && !QDir().mkpath(options.outputFolder)) {
        std::fprintf(err, "vesk-tarnel-convert: cannot create the output folder %s\n",
                     qPrintable(options.outputFolder));
        finished = true;
        QMetaObject::invokeMethod(this, [this] { emit sgFinished(1); }, Qt::QueuedConnection);
        return;
    }
    if (showProgress)
        progressTimer.start();
    pump();
}

void ConvertRun::pump()
{
    // A batch whose files were all decided here sends nothing and adds nothing to batches, so the
    // loop goes on reading until two batches are out or the source returns nothing.
    while (!exhausted && !interruptedBy && int(batches.size()) < kBatchesAhead) {
        const QStringList inputs = source.next(kBatchSize);
        if (inputs.isEmpty()) {
            exhausted = true;
            break;
        }
        sendBatch(inputs);
    }
    finishIfDone();
}

void ConvertRun::sendBatch(const QStringList &inputs)
{
    // The first seven fields are fixed and inputs are appended after them, so more than seven
    // fields means at least one file is being sent.
    QStringList fields{QStringLiteral("$DoConvert"),
                       QString::number(options.target.sampleRate),
                       QString::number(options.target.channels),
                       QString::number(options.target.bitsPerSample),
                       QStringLiteral("0"),
                       options.outputFolder,
                       options.suffix};
    // The number is only kept in lastBatch when something is sent. An entry decided here keeps
    // batch 0, so no controller result is ever matched to it.
    const quint64 batch = lastBatch + 1;
    for (const QString &input : inputs) {
        // Every path gets an Entry before anything is decided, so skipped and failed files keep
        // their place in the output order.
        entries.push_back(Entry{input, 0, false, FileResult()});
        Entry &entry = entries.back();
        FileResult result;
        result.input = input;
        result.output = outputPathFor(options.outputFolder, options.suffix, input);
        const QString absoluteOutput = QFileInfo(result.output).absoluteFilePath();
        // Within a batch the controller refuses a second file for one output; across the
        // batches of a run this does.
        if (claimedOutputs.contains(absoluteOutput)) {
            // Paths are compared in absolute form, so the second input of a run that maps to an
            // output already claimed fails here instead of writing over the first.
            result.outcome = FileOutcome::failed(
                QStringLiteral("Another file of this run already writes %1.").arg(result.output));
            settle(entry, result);
            continue;
        }
        claimedOutputs.insert(absoluteOutput);
        // A run killed outright (kill -9 of its process group) leaves its workers'
        // temporary files; the next run into the same folder removes them.
        const QString folder = QFileInfo(absoluteOutput).absolutePath();
        // Each output folder is swept once per run, before the first file is sent into it.
        if (!sweptFolders.contains(folder)) {
            sweptFolders.insert(folder);
            removeAbandonedTemporaries(folder, options.suffix + QStringLiteral(".wav"));
        }
        // A file that is unsafe to read, or that is its own output, is never skipped here. It goes
        // to the controller, which reports it.
        const bool inputUsable = unsafeInputReason(input).isEmpty()
                                 && QFileInfo(input).canonicalFilePath()
                                        != QFileInfo(result.output).canonicalFilePath();
        if (!options.overwrite && inputUsable && isCompleteOutputFile(result.output, options.target)) {
            result.outcome = skippedOutcome(QStringLiteral("the output %1 is already complete").arg(result.output));
            settle(entry, result);
            continue;
        }
        fields.append(input);
        // Marks the entry as waiting for this batch's results.
        entry.batch = batch;
    }
    if (fields.size() > 7) {
        lastBatch = batch;
        batches.push_back(batch);
        core->slConvertFields(fields);
    }
    // Entries decided above may already be at the front and can be written now.
    writeReadyResults();
}

// The result is matched to the first unresolved entry with that input in the oldest open batch.
// Because the controller reports in send order, an input named twice in one batch is settled in
// order.
void ConvertRun::onFileDone(FileResult result)
{
    running.remove(result.input);
    if (batches.empty())
        return;
    // The controller reports a batch's files in the order they were sent.
    for (Entry &entry : entries) {
        if (entry.batch == batches.front() && !entry.hasResult && entry.input == result.input) {
            // Named as the user named the input, relative or absolute, like the skipped ones.
            result.output = outputPathFor(options.outputFolder, options.suffix, result.input);
            settle(entry, result);
            break;
        }
    }
    writeReadyResults();
}

// Ends the oldest open batch. Any of its files without a result fail with the stored refusal, or
// with a generic reason. pump() then sends more work, or finishes the run.
void ConvertRun::onBatchDone()
{
    if (batches.empty())
        return;
    const quint64 batch = batches.front();
    batches.pop_front();
    // Every file sent gets a result, even from a batch that ended without giving one.
    for (Entry &entry : entries) {
        if (entry.batch != batch || entry.hasResult)
            continue;
        FileResult result;
        result.input = entry.input;
        result.output = outputPathFor(options.outputFolder, options.suffix, entry.input);
        result.outcome = FileOutcome::failed(batchRefusal.isEmpty()
                                                 ? QStringLiteral("The converter gave no result for this file.")
                                                 : batchRefusal);
        settle(entry, result);
    }
    batchRefusal.clear();
    writeReadyResults();
    pump();
}

void ConvertRun::settle(Entry &entry, const FileResult &result)
{
    entry.result = result;
    entry.hasResult = true;
}

// Only the front is written. For example, a skipped file behind a file still converting waits
// until that file's result is written.
void ConvertRun::writeReadyResults()
{
    while (!entries.empty() && entries.front().hasResult) {
        emitResult(entries.front().result);
        entries.pop_front();
    }
}

// Finishing needs no open batch, and either an empty source or an interrupt. In JSON mode the
// summary is printed only when progress is shown. The status is 128 plus the signal (SIGINT gives
// 130), otherwise 1 if any file failed or was cancelled, otherwise 0.
void ConvertRun::finishIfDone()
{
    if (finished || !batches.empty() || !(exhausted || interruptedBy))
        return;
    finished = true;
    progressTimer.stop();
    clearProgress();
    if (!options.json || showProgress) {
        QString summary = QStringLiteral("%1 converted").arg(converted);
        if (skipped)
            summary += QStringLiteral(", %1 skipped").arg(skipped);
        if (failed)
            summary += QStringLiteral(", %1 failed").arg(failed);
        if (cancelled)
            summary += QStringLiteral(", %1 cancelled").arg(cancelled);
        if (interruptedBy)
            summary += QStringLiteral("; stopped before the end");
        std::fprintf(err, "%s\n", qPrintable(summary));
    }
    const int status = interruptedBy ? 128 + interruptedBy : (failed || cancelled) ? 1 : 0;
    // Queued: a run with nothing to convert ends before the event loop has started.
    QMetaObject::invokeMethod(this, [this, status] { emit sgFinished(status); }, Qt::QueuedConnection);
}

// Handled once. Setting interruptedBy stops pump() from reading further paths, which are never
// reported. Open batches still end through onBatchDone before the run finishes.
void ConvertRun::slInterrupt(int signal)
{
    if (interruptedBy || finished)
        return;
    interruptedBy = signal;
    core->slCancel();
    finishIfDone();
}

// The progress line is erased before each result, so a result line never starts in the middle of
// it on a shared terminal.
void ConvertRun::emitResult(const FileResult &result)
{
    ++done;
    switch (result.outcome.status) {
    case FileOutcome::Status::Converted: ++converted; break;
    case FileOutcome::Status::Failed: ++failed; break;
    case FileOutcome::Status::Cancelled: ++cancelled; break;
    case FileOutcome::Status::Skipped: ++skipped; break;
    }
    clearProgress();
    const QByteArray line = options.json ? jsonLine(result) : textLine(result);
    // A short write or a failed flush with errno EPIPE ends the run as SIGPIPE would, giving
    // status 141.
    const bool written = std::fwrite(line.constData(), 1, size_t(line.size()), out) == size_t(line.size());
    // Nobody reads the results any more (e.g. "| head"): stop as a broken pipe would.
    if ((std::fflush(out) != 0 || !written) && errno == EPIPE)
        slInterrupt(SIGPIPE);
}

// Adds the fractions of all files under way to the whole-file count, for a smooth figure.
// source.total() may be -1 when the count is unknown. "\r\033[K" returns to the start of the line
// and clears it before redrawing.
void ConvertRun::drawProgress()
{
    if (!showProgress || finished)
        return;
    double partial = 0;
    for (const double fraction : running)
        partial += fraction;
    const QString line = progressLine(done, partial, source.total(), clock.elapsed(), current,
                                      terminalWidth(err));
    std::fprintf(err, "\r\033[K%s", qPrintable(line));
    std::fflush(err);
    progressShown = true;
}

// Does nothing unless a progress line is on screen.
void ConvertRun::clearProgress()
{
    if (!progressShown)
        return;
    std::fprintf(err, "\r\033[K");
    std::fflush(err);
    progressShown = false;
}
