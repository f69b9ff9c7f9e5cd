/*
 * Cuts at the first newline, drops it, and keeps later bytes pending.
 */
#include "worker/linebuffer.h"

bool LineBuffer::takeLine(QByteArray *line)
{
    const int newline = pending.indexOf('\n');
    if (newline < 0)
        return false;
    *line = pending.left(newline);
    pending.remove(0, newline + 1);
    return true;
}
