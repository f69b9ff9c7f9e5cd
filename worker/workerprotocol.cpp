/*
 * Encodes and decodes the messages between the worker and its supervisor, one compact JSON object
 * per line. Requests carry an "op" key and events an "ev" key. Encoders build a QJsonObject and
 * end it with a newline. Decoders parse one line, dispatch on that key and check each field; a
 * line that fails leaves the kind Invalid with a reason in error. Probe answers share one shape,
 * written by probeAnswer and read by readProbeAnswer, both for a single probed event and for each
 * element of probed-many.
 */
#include "worker/workerprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

QByteArray line(const QJsonObject &object)
{
    // Compact JSON escapes newlines inside strings, so the appended '\n' is the only one in the
    // message and marks its end.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool parseObject(const QByteArray &text, QJsonObject *object, QString *error)
{
    QJsonParseError parseError;
    // Trimming drops the newline and any other whitespace around the object.
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed(), &parseError);
    // Valid JSON that is not an object, such as an array, is refused too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parseError.errorString());
        return false;
    }
    *object = document.object();
    return true;
}

// A whole number in [low, high], or false.
bool readInteger(const QJsonObject &object, const char *key, double low, double high, double *value)
{
    const QJsonValue v = object.value(QLatin1String(key));
    // JSON numbers arrive as doubles; a quoted number such as "44100" is refused.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // NaN and infinities fail isfinite, 2.5 fails the floor test, and 256 channels fails against a
    // high of kMax8.
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high)
        return false;
    *value = d;
    return true;
}

QJsonObject probeAnswer(bool ok, const AudioFormat &format, const QString &error)
{
    return {{"ok", ok}, {"format", QJsonObject::fromVariantMap(format.toMap())}, {"error", error}};
}

// One file's answer (of a probed event, or in a probed-many one), or false when the value
// is not one.
bool readProbeAnswer(const QJsonValue &value, ProbeResult *result)
{
    // toObject of a non-object gives an empty object, so the lookups yield undefined values and
    // the check below fails.
    const QJsonObject object = value.toObject();
    const QJsonValue ok = object.value(QLatin1String("ok"));
    const QJsonValue format = object.value(QLatin1String("format"));
    const QJsonValue error = object.value(QLatin1String("error"));
    if (!value.isObject() || !ok.isBool() || !format.isObject() || !error.isString())
        return false;
    result->ok = ok.toBool();
    result->format = AudioFormat::fromMap(format.toObject().toVariantMap());
    result->error = error.toString();
    return true;
}

// The paths of a probe-many request, or false with *error.
bool readProbePaths(const QJsonObject &object, QStringList *paths, QString *error)
{
    const QJsonValue value = object.value(QLatin1String("paths"));
    const QJsonArray array = value.toArray();
    // toArray of a non-array is empty; a missing key, a non-array and an empty or oversized list
    // all give the same error.
    if (!value.isArray() || array.isEmpty() || array.size() > kMaxProbeBatchFiles) {
        *error = QStringLiteral("a probe-many request carries 1 to %1 paths").arg(kMaxProbeBatchFiles);
        return false;
    }
    QStringList read;
    for (const QJsonValue &path : array) {
        // One bad path rejects the whole request and leaves *paths unchanged.
        if (!path.isString() || path.toString().isEmpty()) {
            *error = QStringLiteral("a path of the probe-many request is empty or not text");
            return false;
        }
        read.append(path.toString());
    }
    *paths = read;
    return true;
}

} // namespace

QByteArray encodeConvertRequest(const ConvertParams &params)
{
    // Numbers travel as JSON doubles, which hold every 32-bit value exactly; decodeRequest reads
    // them back through readInteger.
    return line({{"op", "convert"},
                 {"rate", double(params.sampleRate)},
                 {"channels", int(params.channels)},
                 {"bits", int(params.bitsPerSample)},
                 {"extra", double(params.extraValue)},
                 {"input", params.inputPath},
                 {"output", params.outputPath}});
}

QByteArray encodeProbeRequest(const QString &path)
{
    return line({{"op", "probe"}, {"path", path}});
}

QByteArray encodeProbeManyRequest(const QStringList &paths)
{
    return line({{"op", "probe-many"}, {"paths", QJsonArray::fromStringList(paths)}});
}

WorkerRequest decodeRequest(const QByteArray &text)
{
    WorkerRequest request;
    QJsonObject object;
    if (!parseObject(text, &object, &request.error))
        return request;
    const QString op = object.value(QLatin1String("op")).toString();
    if (op == QLatin1String("probe")) {
        request.path = object.value(QLatin1String("path")).toString();
        request.kind = WorkerRequest::Probe;
        return request;
    }
    if (op == QLatin1String("probe-many")) {
        // On a bad path list the kind stays Invalid, with the reason already in request.error.
        if (readProbePaths(object, &request.paths, &request.error))
            request.kind = WorkerRequest::ProbeMany;
        return request;
    }
    if (op != QLatin1String("convert")) {
        request.error = QStringLiteral("unknown request \"%1\"").arg(op);
        return request;
    }
    // Only what fits the record's fields is taken here; whether the target can be written
    // is the converter's one rule (targetFormatProblem), applied where the file is converted.
    constexpr double kMax32 = std::numeric_limits<quint32>::max();
    constexpr double kMax8 = std::numeric_limits<quint8>::max();
    double rate = 0, channels = 0, bits = 0, extra = 0;
    // All four numbers are required: a missing key is not a double and fails readInteger.
    if (!readInteger(object, "rate", 0, kMax32, &rate)
        || !readInteger(object, "channels", 0, kMax8, &channels)
        || !readInteger(object, "bits", 0, kMax8, &bits)
        || !readInteger(object, "extra", 0, kMax32, &extra)) {
        request.error = QStringLiteral("a number of the request is missing or out of range");
        return request;
    }
    // The casts are exact, since each value was checked to be a whole number within its field's
    // range.
    request.params.sampleRate = quint32(rate);
    request.params.channels = quint8(channels);
    request.params.bitsPerSample = quint8(bits);
    request.params.extraValue = quint32(extra);
    request.params.inputPath = object.value(QLatin1String("input")).toString();
    request.params.outputPath = object.value(QLatin1String("output")).toString();
    request.kind = WorkerRequest::Convert;
    return request;
}

QByteArray encodeTemporaryEvent(const QString &path)
{
    return line({{"ev", "tmp"}, {"path", path}});
}

QByteArray encodeProgressEvent(double fraction)
{
    return line({{"ev", "progress"}, {"f", fraction}});
}

QByteArray encodeDoneEvent(const FileOutcome &outcome)
{
    return line({{"ev", "done"}, {"outcome", QJsonObject::fromVariantMap(outcome.toMap())}});
}

QByteArray encodeProbedEvent(bool ok, const AudioFormat &format, const QString &error)
{
    QJsonObject object = probeAnswer(ok, format, error);
    object.insert(QStringLiteral("ev"), QStringLiteral("probed"));
    return line(object);
}

QByteArray encodeProbedManyEvent(const QVector<ProbeResult> &results)
{
    QJsonArray answers;
    for (const ProbeResult &result : results)
        answers.append(probeAnswer(result.ok, result.format, result.error));
    return line({{"ev", "probed-many"}, {"results", answers}});
}

WorkerEvent decodeEvent(const QByteArray &text)
{
    WorkerEvent event;
    QJsonObject object;
    if (!parseObject(text, &object, &event.error))
        return event;
    const QString ev = object.value(QLatin1String("ev")).toString();
    if (ev == QLatin1String("tmp")) {
        event.path = object.value(QLatin1String("path")).toString();
        event.kind = WorkerEvent::Temporary;
    } else if (ev == QLatin1String("progress")) {
        // A missing or non-numeric f reads as -1; the negated test also rejects NaN, since every
        // comparison with NaN is false.
        const double f = object.value(QLatin1String("f")).toDouble(-1);
        if (!(f >= 0 && f <= 1)) {
            event.error = QStringLiteral("progress out of range");
            return event;
        }
        event.fraction = f;
        event.kind = WorkerEvent::Progress;
    } else if (ev == QLatin1String("done")) {
        const QJsonValue outcome = object.value(QLatin1String("outcome"));
        if (!outcome.isObject()) {
            event.error = QStringLiteral("outcome missing");
            return event;
        }
        // On failure fromMap fills event.error and the kind stays Invalid.
        if (!FileOutcome::fromMap(outcome.toObject().toVariantMap(), &event.outcome, &event.error))
            return event;
        event.kind = WorkerEvent::Done;
    } else if (ev == QLatin1String("probed")) {
        ProbeResult answer;
        if (!readProbeAnswer(object, &answer)) {
            event.error = QStringLiteral("a probed event is malformed");
            return event;
        }
        event.ok = answer.ok;
        event.format = answer.format;
        // For a Probed event, error carries the worker's reason for ok being false; the kind tells
        // it apart from a parse error.
        event.error = answer.error;
        event.kind = WorkerEvent::Probed;
    } else if (ev == QLatin1String("probed-many")) {
        const QJsonValue results = object.value(QLatin1String("results"));
        const QJsonArray answers = results.toArray();
        // An empty or oversized list is refused, as are a missing key and a non-array, matching
        // the limits readProbePaths puts on requests.
        if (!results.isArray() || answers.isEmpty() || answers.size() > kMaxProbeBatchFiles) {
            event.error = QStringLiteral("a probed-many event carries 1 to %1 answers").arg(kMaxProbeBatchFiles);
            return event;
        }
        event.results.resize(answers.size());
        for (int i = 0; i < answers.size(); ++i) {
            if (!readProbeAnswer(answers.at(i), &event.results[i])) {
                // A bad element clears the whole list, so an Invalid event never carries partial
                // results; i + 1 numbers the answers from 1.
                event.results.clear();
                event.error = QStringLiteral("answer %1 of a probed-many event is malformed").arg(i + 1);
                return event;
            }
        }
        event.kind = WorkerEvent::ProbedMany;
    } else {
        // A missing or non-string "ev" reads as empty and ends here as an unknown event.
        event.error = QStringLiteral("unknown event \"%1\"").arg(ev);
    }
    return event;
}
