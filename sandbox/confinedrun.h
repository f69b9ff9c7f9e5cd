#pragma once

#include "sandbox/confine.h"

#include <QByteArray>

#include <functional>

// How a confined step ended.
struct ConfinedOutcome
{
    bool answered = false;   // the step ran to its end and returned reply
    QByteArray reply;
    QString error;           // not answered: why (confinement failed, or the child died)
    int waitStatus = 0;      // the child's status from waitpid, when it died
    bool hungUp = false;     // watchFd hung up: whoever this process works for is gone
};

// Forks a child that confines itself to rules and runs step; the parent waits for it.
// The child dies with its parent (PR_SET_PDEATHSIG), reads nothing from standard input,
// and its standard output is a pipe to the parent: each line it writes there reaches
// onLine (so that the parent decides what to pass on), and step's return value comes back
// as reply. When watchFd (the parent's request pipe) hangs up meanwhile, the child is
// killed. Call with one thread running: the child starts with only the calling thread.
ConfinedOutcome runConfined(const FileRules &rules, const std::function<QByteArray()> &step,
                            const std::function<void(const QByteArray &line)> &onLine, int watchFd);
