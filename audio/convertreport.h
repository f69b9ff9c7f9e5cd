#pragma once

#include "audio/audioformat.h"
#include "audio/convertresult.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

// What one file's conversion did, or why it did not convert.
struct ConvertReport
{
    QString reason;               // why the file did not convert, for the user; empty on success
    QString outputPath;           // where the output went
    quint64 clippedSamples = 0;   // samples that libsox clipped in the chain
    bool dithered = false;        // whether dither was added before the output
    AudioFormat input;            // the input's own format
    QStringList warnings;         // what the user should know about a converted file
                                  // (the input ended early, damaged data skipped); empty when clean

    // The one naming of its fields, for the worker pipe and for the window.
    QVariantMap toMap() const;
    static ConvertReport fromMap(const QVariantMap &map);
};
