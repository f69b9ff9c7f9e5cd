#pragma once

#include <QByteArray>

// Bytes read from a pipe, cut into the lines of the worker protocol. Both ends of the pipe
// read through it, so that a line split over two reads, or two lines in one read, are
// handled alike.
class LineBuffer
{
public:
    void append(const char *bytes, qsizetype size) { pending.append(bytes, int(size)); }
    // Takes the next complete line (without its newline); false when none is complete.
    bool takeLine(QByteArray *line);
    // The bytes after the last complete line: a line the writer did not finish.
    const QByteArray &rest() const { return pending; }
    void clear() { pending.clear(); }

private:
    QByteArray pending;
};
