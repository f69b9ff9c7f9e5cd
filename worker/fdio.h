#pragma once

#include <QByteArray>

// Writes all of the bytes to a file descriptor, retrying after interruptions and short
// writes. False when the other end is gone or the write fails.
bool writeAll(int fd, const QByteArray &bytes);
