#pragma once

#include "worker/workerprotocol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

// One worker process driven line by line, as the program drives it.
class WorkerRun
{
public:
    // quiet: its log is dropped instead of kept for errorOutput().
    explicit WorkerRun(const QString &program, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                       bool quiet = false)
    {
        process.setProcessEnvironment(env);
        if (quiet)
            process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, QStringList());
    }
    ~WorkerRun()
    {
        process.kill();
        process.waitForFinished();
    }

    bool send(const QByteArray &line) { return process.write(line) == line.size(); }

    // The next event of the given kind; an Invalid event when none came in time.
    WorkerEvent waitFor(WorkerEvent::Kind kind, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (process.canReadLine()) {
                const WorkerEvent event = decodeEvent(process.readLine().trimmed());
                if (event.kind == kind)
                    return event;
            }
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(100);
        }
        return WorkerEvent();
    }

    QString errorOutput()
    {
        errors += QString::fromLocal8Bit(process.readAllStandardError());
        return errors;
    }

    QProcess process;

private:
    QString errors;
};
