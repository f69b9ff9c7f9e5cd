/*
 * Runs the worker side of a line-based protocol: runWorkerService buffers bytes from inFd into a
 * LineBuffer and passes each complete non-blank line to handleWorkerRequest, which decodes it,
 * calls the FileConverter and writes encoded events to outFd before the next line is taken.
 */
#include "worker/workerservice.h"

#include "worker/fdio.h"
#include "worker/linebuffer.h"
#include "audio/fileconverter.h"
#include "worker/workerprotocol.h"

#include <QDebug>

#include <cerrno>
#include <unistd.h>

void handleWorkerRequest(const QByteArray &line, int outFd, FileConverter &converter)
{
    const WorkerRequest request = decodeRequest(line);
    switch (request.kind) {
    case WorkerRequest::Convert: {
        ConvertControl control;
        control.progress = [outFd](double f) { writeAll(outFd, encodeProgressEvent(f)); };
        // Every event reaches the supervisor: a lost "tmp" event would leave a temporary
        // file behind after a kill.
        control.temporaryFile = [outFd](const QString &path) {
            writeAll(outFd, encodeTemporaryEvent(path));
        };
        // The done event is written only after convertFile returns, so its progress and tmp events
        // always precede it.
        writeAll(outFd, encodeDoneEvent(converter.convertFile(request.params, control)));
        break;
    }
    case WorkerRequest::Probe: {
        AudioFormat format;
        QString error;
        const bool ok = converter.probe(request.path, &format, &error);
        writeAll(outFd, encodeProbedEvent(ok, format, error));
        break;
    }
    case WorkerRequest::ProbeMany:
        writeAll(outFd, encodeProbedManyEvent(converter.probeMany(request.paths)));
        break;
    // An undecodable line still ends with a done event, carrying the decoder's error as a failed
    // outcome.
    case WorkerRequest::Invalid: {
        writeAll(outFd, encodeDoneEvent(FileOutcome::failed(
                            QStringLiteral("The converter received a request it does not understand (%1).")
                                .arg(request.error))));
        break;
    }
    }
}

int runWorkerService(int inFd, int outFd, FileConverter &converter)
{
    LineBuffer lines;
    QByteArray line;
    char buffer[4096];
    for (;;) {
        // Drain buffered complete lines before reading again, since one read can hold several
        // requests or only part of one.
        while (lines.takeLine(&line)) {
            if (!line.trimmed().isEmpty())
                handleWorkerRequest(line, outFd, converter);
        }
        const ssize_t n = ::read(inFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input returns exit status 0; any other read failure returns 1.
        if (n <= 0)
            return n == 0 ? 0 : 1;
        lines.append(buffer, n);
    }
}
