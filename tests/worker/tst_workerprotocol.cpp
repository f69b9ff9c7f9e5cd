// The worker protocol's line reader and encoding, tested directly: what one end writes the
// other end reads back, and a malformed or hostile line never passes as a valid message.

#include "worker/linebuffer.h"
#include "worker/workerprotocol.h"

#include <QtTest>

using Status = FileOutcome::Status;

namespace {

// Builds an outcome for one status. Converted gets every report field, with values chosen to
// stress the encoding: a path holding a comma, quotes and a raw newline, a clipped count above the
// 32-bit range, a fractional rate and warnings with commas. Failed gets only a reason, and the
// other statuses carry nothing but the status.
FileOutcome sampleOutcome(Status status)
{
    FileOutcome o;
    o.status = status;
    if (status == Status::Converted) {
        o.report.outputPath = QStringLiteral("/music/out, with \"quotes\"\n.wav");
        // 5,000,000,000 exceeds 2^32, so a 32-bit field anywhere on the way would change it.
        o.report.clippedSamples = 5000000000ull;
        o.report.dithered = true;
        // A fractional rate catches a sample rate that gets rounded to an integer on the way.
        o.report.input.sampleRate = 44100.5;
        o.report.input.channels = 6;
        o.report.input.encoding = QStringLiteral("FLAC");
        o.report.input.durationSeconds = 4.67;
        o.report.input.viaFfmpeg = true;
        o.report.warnings = QStringList{QStringLiteral("The input ends early: 2,240 of 100,000 frames were converted."),
                                        QStringLiteral("2 damaged blocks of the input could not be decoded and were left out.")};
    } else if (status == Status::Failed) {
        o.report.reason = QStringLiteral("cannot write the output: No space left on device");
    }
    return o;
}

} // namespace

class TestWorkerProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Catches a status or a report field lost or renamed between the worker and the
    // supervisor.
    void outcomeSurvivesThePipe_data()
    {
        // The status is stored as an int and turned back into a Status in the test.
        QTest::addColumn<int>("status");
        QTest::addRow("converted, with every report field") << int(Status::Converted);
        QTest::addRow("failed, with its reason") << int(Status::Failed);
        QTest::addRow("cancelled") << int(Status::Cancelled);
        QTest::addRow("skipped") << int(Status::Skipped);
    }
    void outcomeSurvivesThePipe()
    {
        QFETCH(int, status);
        const FileOutcome sent = sampleOutcome(Status(status));
        // The outcome goes through the real encoder and decoder, as it would between the worker
        // and the supervisor.
        const QByteArray line = encodeDoneEvent(sent);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);   // a newline inside a path must not cut the line
        const WorkerEvent event = decodeEvent(line);
        QCOMPARE(event.kind, WorkerEvent::Done);
        QCOMPARE(int(event.outcome.status), status);
        // reason() is compared through the accessor, so the check holds whatever field a status
        // keeps its reason in.
        QCOMPARE(event.outcome.reason(), sent.reason());
        QCOMPARE(event.outcome.report.outputPath, sent.report.outputPath);
        QCOMPARE(event.outcome.report.clippedSamples, sent.report.clippedSamples);
        QCOMPARE(event.outcome.report.dithered, sent.report.dithered);
        QCOMPARE(event.outcome.report.input.sampleRate, sent.report.input.sampleRate);
        QCOMPARE(event.outcome.report.input.channels, sent.report.input.channels);
        QCOMPARE(event.outcome.report.input.encoding, sent.report.input.encoding);
        QCOMPARE(event.outcome.report.input.durationSeconds, sent.report.input.durationSeconds);
        QCOMPARE(event.outcome.report.input.viaFfmpeg, sent.report.input.viaFfmpeg);
        QCOMPARE(event.outcome.report.warnings, sent.report.warnings);
    }

    // A worker whose decoder went wrong may write anything: no such line may pass as an
    // event, least of all as a converted file.
    void malformedEventsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Each row below must decode to Invalid with an error message, never to a usable event.
        QTest::addRow("not JSON") << QByteArray("done converted");
        QTest::addRow("a JSON array") << QByteArray("[1,2]");
        QTest::addRow("unknown event") << QByteArray("{\"ev\":\"exploded\"}");
        QTest::addRow("done without an outcome") << QByteArray("{\"ev\":\"done\"}");
        QTest::addRow("done with an outcome that is not an object") << QByteArray("{\"ev\":\"done\",\"outcome\":\"converted\"}");
        // This is the same line the fake worker writes for a "garbage" input, and the supervisor
        // test expects that file to fail.
        QTest::addRow("done with an unknown status") << QByteArray("{\"ev\":\"done\",\"outcome\":{\"status\":\"mostly\"}}");
        // A "result" field in place of "outcome" is not accepted as a done event.
        QTest::addRow("done in the old form, a bare result code") << QByteArray("{\"ev\":\"done\",\"result\":1}");
        // A probed answer must state ok explicitly; a missing ok is not read as false.
        QTest::addRow("probed without ok") << QByteArray("{\"ev\":\"probed\",\"format\":{},\"error\":\"\"}");
        QTest::addRow("probed with a format that is not an object") << QByteArray("{\"ev\":\"probed\",\"ok\":true,\"format\":7,\"error\":\"\"}");
        // A fraction above 1 is refused rather than clamped.
        QTest::addRow("progress past the end") << QByteArray("{\"ev\":\"progress\",\"f\":1.5}");
        QTest::addRow("progress that is not a number") << QByteArray("{\"ev\":\"progress\",\"f\":\"half\"}");
        // A line cut inside a string is not valid JSON, so a partial write cannot pass as a done
        // event.
        QTest::addRow("truncated line") << QByteArray("{\"ev\":\"done\",\"outcome\":{\"status\":\"conv");
    }
    void malformedEventsAreRefused()
    {
        QFETCH(QByteArray, line);
        const WorkerEvent event = decodeEvent(line);
        QCOMPARE(event.kind, WorkerEvent::Invalid);
        // A refusal always carries a reason, so the supervisor can say why it rejected the worker.
        QVERIFY(!event.error.isEmpty());
    }

    // Catches a request number that wraps or is rounded instead of being refused.
    void requestsKeepTheirNumbersOrAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        // The only valid row; it also carries the paths that are checked again after the round
        // trip.
        QTest::addRow("a whole request") << QByteArray("{\"op\":\"convert\",\"rate\":44100,\"channels\":2,\"bits\":16,\"extra\":0,\"input\":\"/a\",\"output\":\"/b\"}") << true;
        // 300 must be refused rather than stored as a different, smaller channel count.
        QTest::addRow("300 channels") << QByteArray("{\"op\":\"convert\",\"rate\":44100,\"channels\":300,\"bits\":16,\"extra\":0}") << false;
        QTest::addRow("a negative rate") << QByteArray("{\"op\":\"convert\",\"rate\":-1,\"channels\":2,\"bits\":16,\"extra\":0}") << false;
        // A fractional rate is refused rather than rounded to 44100.
        QTest::addRow("a fractional rate") << QByteArray("{\"op\":\"convert\",\"rate\":44100.5,\"channels\":2,\"bits\":16,\"extra\":0}") << false;
        // A missing field is not filled with a default.
        QTest::addRow("bits missing") << QByteArray("{\"op\":\"convert\",\"rate\":44100,\"channels\":2,\"extra\":0}") << false;
        QTest::addRow("unknown operation") << QByteArray("{\"op\":\"format-disk\"}") << false;
    }
    void requestsKeepTheirNumbersOrAreRefused()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const WorkerRequest request = decodeRequest(line);
        // The kind is Convert exactly for the valid row, and Invalid-like for every other row.
        QCOMPARE(request.kind == WorkerRequest::Convert, valid);
        if (!valid) {
            QVERIFY(!request.error.isEmpty());
            return;
        }
        QCOMPARE(request.params.sampleRate, 44100u);
        QCOMPARE(int(request.params.channels), 2);
        QCOMPARE(int(request.params.bitsPerSample), 16);
        // The decoded parameters are re-encoded and decoded again, so the input path must survive
        // both directions.
        QCOMPARE(decodeRequest(encodeConvertRequest(request.params)).params.inputPath, QStringLiteral("/a"));
    }

    // Catches a path lost, reordered or cut (a newline or a quote in a name must not end
    // the line), and a batch of the largest size that does not come through whole.
    void probeManyRequestSurvivesThePipe_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addRow("one path") << QStringList{QStringLiteral("/music/a.wav")};
        // A raw newline, a quote and a comma, non-ASCII characters and a backslash must each be
        // escaped inside the single line.
        QTest::addRow("awkward names") << QStringList{QStringLiteral("/music/new\nline.wav"), QStringLiteral("/m/\"q\", b.flac"),
                                                      QStringLiteral("/m/\u00e9t\u00e9 \u266b.ogg"), QStringLiteral("/m/back\\slash.wav")};
        // Exactly kMaxProbeBatchFiles paths, the limit itself, must still pass whole.
        QStringList most;
        for (int i = 0; i < kMaxProbeBatchFiles; ++i)
            most << QStringLiteral("/music/%1.wav").arg(i);
        QTest::addRow("the most files a request may carry") << most;
    }
    void probeManyRequestSurvivesThePipe()
    {
        QFETCH(QStringList, paths);
        const QByteArray line = encodeProbeManyRequest(paths);
        QVERIFY(line.endsWith('\n'));
        // A single newline proves that no path's own newline ended the line early.
        QCOMPARE(line.count('\n'), 1);
        const WorkerRequest request = decodeRequest(line);
        QCOMPARE(request.kind, WorkerRequest::ProbeMany);
        // The comparison is on the whole list, so a lost, reordered or altered path fails it.
        QCOMPARE(request.paths, paths);
    }

    void malformedProbeManyRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Each row below must be refused with an error and no paths.
        QTest::addRow("zero paths") << QByteArray("{\"op\":\"probe-many\",\"paths\":[]}");
        QTest::addRow("paths missing") << QByteArray("{\"op\":\"probe-many\"}");
        QTest::addRow("paths as one string") << QByteArray("{\"op\":\"probe-many\",\"paths\":\"/a.wav\"}");
        QTest::addRow("a path that is a number") << QByteArray("{\"op\":\"probe-many\",\"paths\":[\"/a.wav\",7]}");
        // An empty string is not accepted as a path.
        QTest::addRow("an empty path") << QByteArray("{\"op\":\"probe-many\",\"paths\":[\"/a.wav\",\"\"]}");
        // A raw newline inside a path ends the line: what the reader gets is cut JSON.
        QTest::addRow("a path cut by a raw newline") << QByteArray("{\"op\":\"probe-many\",\"paths\":[\"/new");
        QStringList tooMany;
        // The loop runs to <= on purpose, giving kMaxProbeBatchFiles + 1 paths, one past the batch
        // the round-trip test expects to pass.
        for (int i = 0; i <= kMaxProbeBatchFiles; ++i)
            tooMany << QStringLiteral("/music/%1.wav").arg(i);
        QTest::addRow("one path more than allowed") << encodeProbeManyRequest(tooMany);
    }
    void malformedProbeManyRequestsAreRefused()
    {
        QFETCH(QByteArray, line);
        const WorkerRequest request = decodeRequest(line);
        QCOMPARE(request.kind, WorkerRequest::Invalid);
        QVERIFY(!request.error.isEmpty());
        // A refused request carries no paths at all, so none of a bad batch is probed.
        QVERIFY(request.paths.isEmpty());
    }

    // Catches an answer given to the wrong file, or a field of the format lost on the way.
    void probedManyEventSurvivesThePipe()
    {
        // Three answers in order: a success with every format field, a failure whose error holds a
        // newline, and a success through ffmpeg with fewer fields set.
        QVector<ProbeResult> sent(3);
        sent[0].ok = true;
        sent[0].format.sampleRate = 44100;
        sent[0].format.channels = 2;
        sent[0].format.bitsPerSample = 16;
        sent[0].format.encoding = QStringLiteral("signed integer PCM");
        sent[0].format.fileType = QStringLiteral("wav");
        sent[0].format.lengthSamples = 88200;
        sent[0].format.durationSeconds = 1;
        // The newline in the error must be escaped, or it would split the event into two lines.
        sent[1].error = QStringLiteral("The decoder crashed (signal 11)\non this file.");
        sent[2].ok = true;
        sent[2].format.sampleRate = 48000;
        sent[2].format.channels = 1;
        sent[2].format.encoding = QStringLiteral("AAC");
        sent[2].format.fileType = QStringLiteral("MP4");
        sent[2].format.viaFfmpeg = true;
        const QByteArray line = encodeProbedManyEvent(sent);
        QCOMPARE(line.count('\n'), 1);
        const WorkerEvent event = decodeEvent(line);
        QCOMPARE(event.kind, WorkerEvent::ProbedMany);
        QCOMPARE(event.results.size(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(event.results[i].ok, sent[i].ok);
            QCOMPARE(event.results[i].error, sent[i].error);
            // toMap compares every format field at once, including those left at their defaults.
            QCOMPARE(event.results[i].format.toMap(), sent[i].format.toMap());
        }
    }

    void malformedProbedManyEventsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Each row must be refused with an error and no results.
        QTest::addRow("no results") << QByteArray("{\"ev\":\"probed-many\"}");
        QTest::addRow("zero results") << QByteArray("{\"ev\":\"probed-many\",\"results\":[]}");
        QTest::addRow("an answer that is not an object") << QByteArray("{\"ev\":\"probed-many\",\"results\":[true]}");
        QTest::addRow("an answer without ok") << QByteArray("{\"ev\":\"probed-many\",\"results\":[{\"format\":{},\"error\":\"\"}]}");
        QTest::addRow("ok that is not a boolean") << QByteArray("{\"ev\":\"probed-many\",\"results\":[{\"ok\":\"yes\",\"format\":{},\"error\":\"\"}]}");
        // A malformed second answer refuses the whole event even though the first is well-formed,
        // so no answer can shift onto another file.
        QTest::addRow("the second answer malformed") << QByteArray("{\"ev\":\"probed-many\",\"results\":[{\"ok\":true,\"format\":{},\"error\":\"\"},{\"ok\":true}]}");
    }
    void malformedProbedManyEventsAreRefused()
    {
        QFETCH(QByteArray, line);
        const WorkerEvent event = decodeEvent(line);
        QCOMPARE(event.kind, WorkerEvent::Invalid);
        QVERIFY(!event.error.isEmpty());
        // A refusal yields no results, so none of a bad batch's answers reach the supervisor.
        QVERIFY(event.results.isEmpty());
    }

    // Lines split over reads, several in one read and an unfinished tail are each cut where
    // the newline is; a reader that lost or merged them would mix two files' events.
    void linesAreCutAtNewlines()
    {
        // Trace: the first feed holds one complete line plus the unfinished "{\"b\"". The second
        // feed completes that line, then adds an empty line between two newlines, then an
        // unfinished "partial".
        LineBuffer lines;
        QByteArray line;
        auto feed = [&lines](const QByteArray &bytes) { lines.append(bytes.constData(), bytes.size()); };
        feed("{\"a\":1}\n{\"b\"");
        QVERIFY(lines.takeLine(&line));
        // The returned line has its newline removed.
        QCOMPARE(line, QByteArray("{\"a\":1}"));
        // The incomplete "{\"b\"" is held back rather than returned.
        QVERIFY(!lines.takeLine(&line));
        feed(":2}\n\npartial");
        QVERIFY(lines.takeLine(&line));
        QCOMPARE(line, QByteArray("{\"b\":2}"));
        QVERIFY(lines.takeLine(&line));
        // Two newlines in a row give one empty line; the buffer does not skip it.
        QCOMPARE(line, QByteArray());
        QVERIFY(!lines.takeLine(&line));
        // The unfinished tail stays in the buffer until a newline arrives.
        QCOMPARE(lines.rest(), QByteArray("partial"));
    }
};

QTEST_GUILESS_MAIN(TestWorkerProtocol)
#include "tst_workerprotocol.moc"
