#pragma once

#include <QString>
#include <QStringList>

// The files a confined process may still open once it has confined itself. Nothing else
// of the file system can be opened, created, removed, renamed or executed.
struct FileRules
{
    QStringList readFiles;    // opened for reading only
    QStringList writeFiles;   // opened for reading and writing, and truncated
};

// Confines the calling process for the rest of its life, with every thread it will start:
// no new privileges, Landlock rules allowing only `rules`, and a seccomp filter that
// refuses starting programs, sockets, tracing and reading other processes, mounts,
// namespaces, kernel loading, BPF and performance counters. Call it while the process has
// one thread. Returns false with *error when a step failed (the process must then not go
// on to read untrusted bytes). A kernel without Landlock, or with an older Landlock, is
// logged once and confines what it can.
bool confineProcess(const FileRules &rules, QString *error);

// The Landlock ABI version this kernel offers, or 0 when it offers none.
int landlockAbi();

// Does once, in the process that will fork confined children, the work their confinement
// shares (the system call filter is compiled here), so that each child only applies it.
void prepareConfinement();
