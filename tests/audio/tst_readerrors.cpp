// Reads that start with a stale errno: a whole file must not end in a read error.

#include "audio/readerrors.h"
#include "audio/soxruntime.h"
#include "tests/support/audiofixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sox.h>

#include <cerrno>
#include <vector>

class TestReadErrors : public QObject
{
    Q_OBJECT

private slots:
    void wholeFileEndsWithoutError_data();
    void wholeFileEndsWithoutError();
};

void TestReadErrors::wholeFileEndsWithoutError_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("clearErrno");   // whether the reads start with errno cleared
    QTest::addColumn<bool>("readError");    // whether the handle ends with an error code

    // libsox's VOC reader notes "premature EOF" with the current errno at the end of
    // every file: with a stale errno that reads as a failure of a valid file.
    QTest::newRow("VOC, stale errno left as it is") << "in.voc" << 16 << false << true;
    QTest::newRow("VOC, 16-bit") << "in.voc" << 16 << true << false;
    QTest::newRow("VOC, 8-bit") << "in.voc" << 8 << true << false;
    QTest::newRow("AIFF") << "in.aiff" << 16 << true << false;
    QTest::newRow("FLAC") << "in.flac" << 16 << true << false;
}

// Every read is entered with errno set by something else, as in a busy process.
void TestReadErrors::wholeFileEndsWithoutError()
{
    QFETCH(QString, fileName);
    QFETCH(int, bits);
    QFETCH(bool, clearErrno);
    QFETCH(bool, readError);

    ensureSoxInitialised();
    QVERIFY(soxReady());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    Tone tone;
    tone.bits = bits;
    tone.seconds = 0.5;
    QCOMPARE(makeTone(path, tone), QString());

    sox_format_t *in = sox_open_read(QFile::encodeName(path).constData(), nullptr, nullptr, nullptr);
    QVERIFY(in);
    if (clearErrno)
        QVERIFY(startReadsWithClearErrno(in));
    std::vector<sox_sample_t> buffer(4096);
    size_t total = 0;
    for (;;) {
        errno = ENOENT;
        const size_t n = sox_read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        total += n;
    }
    const int code = in->sox_errno;
    sox_close(in);
    QCOMPARE(code != 0, readError);
    QVERIFY(total > size_t(0.45 * tone.rate * tone.channels));
}

QTEST_GUILESS_MAIN(TestReadErrors)
#include "tst_readerrors.moc"
