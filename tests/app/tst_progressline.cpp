// The progress line shown on a terminal: counts, the time left from the pace so far, and a
// long path shortened from the front so that the file name stays in view.

#include "app/cli/progressline.h"

#include <QtTest>

class TestProgressLine : public QObject
{
    Q_OBJECT

private slots:
    void line_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<double>("running");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");

        QTest::newRow("at the start nothing is known of the pace")
            << qint64(0) << 0.0 << qint64(10) << qint64(0) << "a.flac" << 80 << "0/10 files  a.flac";
        // 2 files done plus half of one running makes 2.5 of 10 in 10 s, which is 4 s a file, so
        // the 7.5 left take 30 s.
        QTest::newRow("a quarter done in 10 s leaves 30 s")
            << qint64(2) << 0.5 << qint64(10) << qint64(10000) << "b.flac" << 80
            << "2/10 files, 0:30 left  b.flac";
        // One file's worth of fractions in 20 s leaves 3 files at 20 s each: 60 s, shown as 1:00.
        QTest::newRow("files under way count with their fraction")
            << qint64(0) << 1.0 << qint64(4) << qint64(20000) << "c.flac" << 80
            << "0/4 files, 1:00 left  c.flac";
        // 1 file in 10 s leaves 999 files at 10 s each: 9990 s, shown as 2:46:30.
        QTest::newRow("hours are shown when the rest takes that long")
            << qint64(1) << 0.0 << qint64(1000) << qint64(10000) << "d.flac" << 80
            << "1/1000 files, 2:46:30 left  d.flac";
        // A total of -1 drops both the /total part and the time left, leaving only the count.
        QTest::newRow("an unknown total (a list still read) shows no time left")
            << qint64(7) << 0.0 << qint64(-1) << qint64(10000) << "e.flac" << 80 << "7 files  e.flac";
        // With an empty current file, nothing follows the counts.
        QTest::newRow("all done shows no time left")
            << qint64(3) << 0.0 << qint64(3) << qint64(10000) << "" << 80 << "3/3 files";
        // At width 30 the path is cut from its front and replaced by ..., leaving 29 characters in
        // all.
        QTest::newRow("a long path keeps its end within the width")
            << qint64(1) << 0.0 << qint64(2) << qint64(500) << "/very/long/folder/of/audio/take.flac" << 30
            << "1/2 files  ...audio/take.flac";
    }

    void line()
    {
        QFETCH(qint64, done);
        QFETCH(double, running);
        QFETCH(qint64, total);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, current);
        QFETCH(int, width);
        QFETCH(QString, expected);
        const QString line = progressLine(done, running, total, elapsedMs, current, width);
        QCOMPARE(line, expected);
        // Every row's line must be strictly shorter than the width, not merely equal to it.
        QVERIFY(line.size() < width);
    }
};

QTEST_GUILESS_MAIN(TestProgressLine)
#include "tst_progressline.moc"
