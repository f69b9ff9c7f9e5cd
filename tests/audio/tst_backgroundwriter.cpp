#include "audio/backgroundwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

#include <cerrno>
#include <cstdio>

// The stream a BackgroundWriter puts in place must leave in the file exactly what a plain
// stdio stream leaves for the same pieces and seeks, and must report a failed write.

namespace {

constexpr qint64 kMiB = 1 << 20;

// One step of a writing pattern: a piece of `value` bytes, or a seek.
struct Step
{
    enum Kind { Write, SeekSet, SeekCur, SeekEnd };
    Kind kind;
    qint64 value;
};

QByteArray pieceFor(int step, qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(step * 31 + i * 7 + i / 4093);
    return bytes;
}

// Plays the steps on the stream, as libsox would; false when a call fails.
bool play(FILE *stream, const QVector<Step> &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        const Step &s = steps.at(i);
        if (s.kind == Step::Write) {
            const QByteArray bytes = pieceFor(i, s.value);
            if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()))
                return false;
            continue;
        }
        const int whence = s.kind == Step::SeekSet ? SEEK_SET : s.kind == Step::SeekCur ? SEEK_CUR : SEEK_END;
        if (fseeko(stream, off_t(s.value), whence) != 0)
            return false;
    }
    return true;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

Step write(qint64 n) { return {Step::Write, n}; }

} // namespace

Q_DECLARE_METATYPE(Step)

class TstBackgroundWriter : public QObject
{
    Q_OBJECT

private slots:
    void sameFileAsPlainStdio_data();
    void sameFileAsPlainStdio();
    void failedWriteIsReported();
};

void TstBackgroundWriter::sameFileAsPlainStdio_data()
{
    QTest::addColumn<QVector<Step>>("steps");

    QVector<Step> pieces;
    for (int i = 0; i < 300; ++i)
        pieces.append(write(16385));
    QTest::addRow("pieces that straddle the blocks") << pieces;
    QTest::addRow("one piece larger than all blocks together") << QVector<Step>{write(3 * kMiB + kMiB / 2)};
    QTest::addRow("header rewritten at the start after the samples")
        << QVector<Step>{write(44), write(2 * kMiB + 5), {Step::SeekSet, 0}, write(44)};
    QTest::addRow("a seek past the end leaves a hole")
        << QVector<Step>{write(10), {Step::SeekSet, 5 * kMiB}, write(10)};
    QTest::addRow("relative and end-relative seeks")
        << QVector<Step>{write(kMiB + 3), {Step::SeekCur, -100}, write(50), {Step::SeekEnd, 0}, write(7)};
    QTest::addRow("nothing written") << QVector<Step>{};
}

// Catches lost, reordered or misplaced blocks, a seek that overtakes bytes still queued,
// and bytes not yet in the file when waitUntilWritten returns.
void TstBackgroundWriter::sameFileAsPlainStdio()
{
    QFETCH(QVector<Step>, steps);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plainPath = dir.filePath(QStringLiteral("plain"));
    const QString backgroundPath = dir.filePath(QStringLiteral("background"));

    FILE *plain = std::fopen(QFile::encodeName(plainPath).constData(), "w+b");
    QVERIFY(plain);
    QVERIFY(play(plain, steps));
    QCOMPARE(std::fclose(plain), 0);
    const QByteArray expected = contents(plainPath);

    FILE *stream = std::fopen(QFile::encodeName(backgroundPath).constData(), "w+b");
    QVERIFY(stream);
    FILE *original = stream;
    BackgroundWriter *writer = BackgroundWriter::takeOver(&stream);
    QVERIFY(writer);
    QVERIFY(stream != original);
    QVERIFY(play(stream, steps));
    QCOMPARE(writer->waitUntilWritten(), 0);
    QCOMPARE(contents(backgroundPath), expected);
    QCOMPARE(std::fclose(stream), 0);   // also ends the writer and closes the original stream
    QCOMPARE(contents(backgroundPath), expected);
}

// Catches a write error lost on the second thread: the output would look complete.
void TstBackgroundWriter::failedWriteIsReported()
{
    FILE *stream = std::fopen("/dev/full", "wb");
    if (!stream)
        QSKIP("no /dev/full here");
    BackgroundWriter *writer = BackgroundWriter::takeOver(&stream);
    QVERIFY(writer);
    const QByteArray bytes = pieceFor(1, 3 * kMiB);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    QCOMPARE(writer->waitUntilWritten(), ENOSPC);
    QCOMPARE(std::fwrite("x", 1, 1, stream), size_t(0));
    QVERIFY(std::ferror(stream));
    QVERIFY(std::fclose(stream) != 0);
}

QTEST_GUILESS_MAIN(TstBackgroundWriter)
#include "tst_backgroundwriter.moc"
