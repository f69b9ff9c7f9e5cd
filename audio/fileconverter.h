#pragma once

#include "audio/convertcontrol.h"
#include "audio/convertparams.h"
#include "audio/fileoutcome.h"

#include <QObject>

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
};
