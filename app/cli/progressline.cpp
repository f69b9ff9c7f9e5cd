/*
 * Builds the one-line terminal progress: a count of files, a time-left estimate extrapolated from
 * the pace so far, then the current file. When the line would reach the width, the middle of the
 * current name is cut out.
 */
#include "app/cli/progressline.h"

#include <algorithm>
#include <cmath>

namespace {

QString clockText(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    // Minutes get two digits only when there are hours: 3725 s gives h=1, m=2, s=5, "1:02:05",
    // while 65 s gives "1:05".
    const QString ms = QStringLiteral("%1:%2").arg(m, h > 0 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(ms) : ms;
}

} // namespace

QString progressLine(qint64 done, double running, qint64 total, qint64 elapsedMs,
                     const QString &current, int width)
{
    QString line = total >= 0 ? QStringLiteral("%1/%2 files").arg(done).arg(total)
                              : QStringLiteral("%1 files").arg(done);
    // Partly converted files count by their fractions, so one long file still moves the estimate;
    // a negative running is treated as 0.
    const double behind = double(done) + std::max(0.0, running);
    // No estimate before a second has passed, before any work is done, or once every file is done.
    if (total > 0 && done < total && behind > 0.01 && elapsedMs >= 1000) {
        // The work so far sets the pace of the rest.
        const double leftMs = double(elapsedMs) * (double(total) - behind) / behind;
        // E.g. 60000 ms elapsed with 2.5 of 10 files behind: 60000 * 7.5 / 2.5 = 180000 ms,
        // rounded up to 180 s, giving "3:00 left".
        line += QStringLiteral(", %1 left").arg(clockText(qint64(std::ceil(std::max(0.0, leftMs) / 1000))));
    }
    if (!current.isEmpty())
        line += QStringLiteral("  ") + current;
    if (width > 1 && line.size() >= width) {
        // Keep the end of a long path: the file name matters more than its folders.
        const int keep = width - 1;
        const int head = line.indexOf(QStringLiteral("  "));
        // The first double space is the one before the current file. With width 40 and head 12:
        // keep is 39, so 14 leading characters, "..." and the last 22 make 39.
        if (head >= 0 && head + 6 < keep)
            line = line.left(head + 2) + QStringLiteral("...") + line.right(keep - head - 5);
        else
            line = line.left(keep);
    }
    return line;
}
