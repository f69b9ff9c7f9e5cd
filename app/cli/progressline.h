#pragma once

#include <QString>
#include <QtGlobal>

// The one-line progress shown on a terminal: files done of total, the time left, and the
// file being converted, cut to width characters. running is the part of the files under
// way that is already converted (the sum of their fractions). total < 0 means the total is
// not known (a list still being read), and then no time left is shown.
QString progressLine(qint64 done, double running, qint64 total, qint64 elapsedMs,
                     const QString &current, int width);
