#pragma once

#include <QString>
#include <QStringList>

// What was being done with an input when the audio library gave up on it.
struct FailureContext
{
    enum Stage { Opening, Decoding };
    Stage stage = Opening;
    QString inputPath;        // for the file's extension only; never shown
    QString fileType;         // the format the library recognised ("wav", "flac"), if any
    QStringList messages;     // the library's own texts, oldest first
};

// The reason shown to the user when the audio library cannot open or decode a file: one
// sentence in the user's words that says what the file is and what is wrong with it or
// what is not supported, e.g. "This AIFF-C file is compressed with DWVW, which cannot be
// decoded." It never repeats the path (the window shows which file it is about) and never
// quotes the library's text, which belongs in the log.
QString plainFailureReason(const FailureContext &context);

// "WAV", "AIFF-C", "FLAC"...: the name users know a format by, from the library's name
// for it or a file extension; empty when there is nothing to go by.
QString formatNameOf(const QString &typeOrExtension);
