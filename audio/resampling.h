#pragma once

#include "audio/fileconverter.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The only files the part of a conversion that reads inputs needs: the inputs to read (one
// for a conversion, a batch of them for a header probe), and the temporary output to write
// (empty when it writes nothing).
struct FileAccess
{
    QStringList readFiles;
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
    // Reads all the headers in one step (one confined child for the whole batch in the
    // worker). When that step dies, each file is probed again in a step of its own, so
    // that a file that crashes the decoder costs only its own answer.
    QVector<ProbeResult> probeMany(const QStringList &paths,
                                   const ConvertControl &control = ConvertControl()) override;

private:
    // Probes the resolved paths in one step; false with *failure when the step died.
    bool probeInOneStep(const QStringList &resolved, QVector<ProbeResult> *results, QString *failure);

    StepRunner runner;
    QSet<QString> cleanedFolders;   // folders already cleared of abandoned temporary files
};
