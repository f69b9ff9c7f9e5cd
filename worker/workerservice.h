#pragma once

#include <QByteArray>

class FileConverter;

// The worker process's loop: reads requests line by line from inFd, runs each through
// the converter (one at a time) and writes its events to outFd, until inFd ends.
// Returns the process exit status.
int runWorkerService(int inFd, int outFd, FileConverter &converter);

// Handles one request line and writes its events to outFd; the loop's body, also used
// directly by tests and fuzzing.
void handleWorkerRequest(const QByteArray &line, int outFd, FileConverter &converter);
