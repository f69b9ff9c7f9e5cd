#pragma once

#include "audio/convertcontrol.h"
#include "audio/convertparams.h"
#include "audio/fileoutcome.h"

#include <QObject>
#include <QStringList>
#include <QVector>

// One file's answer to a header probe.
struct ProbeResult
{
    bool ok = false;
    AudioFormat format;
    QString error;   // not ok: why
};

// Converts one file, blocking, and tells how it ended. The controller reaches the converter
// only through this seam: in the application it is a worker process, in tests a stand-in.
// An implementation is used by one thread at a time.
class FileConverter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual FileOutcome convertFile(const ConvertParams &params, const ConvertControl &control) = 0;
    // Reads a file's format from its header without decoding it; by default in this
    // process through libsox.
    virtual bool probe(const QString &path, AudioFormat *format, QString *error,
                       const ConvertControl &control = ConvertControl());
    // Reads the formats of many files and answers one result per path, in the same order.
    // By default one probe after another; a converter that can read many headers for the
    // cost of one overrides it.
    virtual QVector<ProbeResult> probeMany(const QStringList &paths,
                                           const ConvertControl &control = ConvertControl());
};
