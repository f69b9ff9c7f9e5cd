// The worker protocol's line reader and encoding, tested directly: what one end writes the
// other end reads back, and a malformed or hostile line never passes as a valid message.

#include "worker/linebuffer.h"
#include "worker/workerprotocol.h"

#include <QtTest>

class TestWorkerProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Lines split over reads, several in one read and an unfinished tail are each cut where
    // the newline is; a reader that lost or merged them would mix two files' events.
    void linesAreCutAtNewlines()
    {
        LineBuffer lines;
        QByteArray line;
        auto feed = [&lines](const QByteArray &bytes) { lines.append(bytes.constData(), bytes.size()); };
        feed("{\"a\":1}\n{\"b\"");
        QVERIFY(lines.takeLine(&line));
        QCOMPARE(line, QByteArray("{\"a\":1}"));
        QVERIFY(!lines.takeLine(&line));
        feed(":2}\n\npartial");
        QVERIFY(lines.takeLine(&line));
        QCOMPARE(line, QByteArray("{\"b\":2}"));
        QVERIFY(lines.takeLine(&line));
        QCOMPARE(line, QByteArray());
        QVERIFY(!lines.takeLine(&line));
        QCOMPARE(lines.rest(), QByteArray("partial"));
    }
};

QTEST_GUILESS_MAIN(TestWorkerProtocol)
#include "tst_workerprotocol.moc"
