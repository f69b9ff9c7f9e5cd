#pragma once

#include <QString>
#include <QtGlobal>

// The one-line progress shown on a terminal: files done of total, the time left, and the
// file being converted, cut to width characters. total < 0 means the total is not known
// (a list still being read), and then no time left is shown.
QString progressLine(qint64 done, qint64 total, qint64 elapsedMs, const QString &current, int width);
