#pragma once

#include "audio/fileconverter.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>

// The only files the part of a conversion that reads the input needs: the input to read,
// and the temporary output to write (empty when it writes nothing).
struct FileAccess
{
    QString readFile;
    QString writeFile;
};

// Runs a step that reads an input's untrusted bytes and returns its answer in *reply; or
// returns false with *failure saying why the step gave no answer (it crashed). By default
// the step runs in this process; the worker runs it in a confined child process.
using StepRunner = std::function<bool(const FileAccess &access, const std::function<QByteArray()> &step,
                                      QByteArray *reply, QString *failure)>;

// Converts one file in this process through a libsox effects chain ("input", ["rate"],
// ["channels"], ["dither"], "output") into a temporary WAV file next to the output, checks
// that file's own header, and gives it the canonical 44-byte header under the output name.
// libsox is not reentrant: one conversion at a time per process.
class Resampling : public FileConverter
{
    Q_OBJECT
public:
    explicit Resampling(QObject *parent = nullptr);

    // Decoding and probing run through stepRunner from now on (null: in this process).
    void setStepRunner(const StepRunner &stepRunner);

    // Returns a ConvertResult code and fills the report.
    int convert(const ConvertParams &params, ConvertReport *report = nullptr,
                const ConvertControl &control = ConvertControl());
    FileOutcome convertFile(const ConvertParams &params, const ConvertControl &control) override;
    bool probe(const QString &path, AudioFormat *format, QString *error,
               const ConvertControl &control = ConvertControl()) override;

private:
    StepRunner runner;
    QSet<QString> cleanedFolders;   // folders already cleared of abandoned temporary files
};
