#pragma once

#include "audio/fileconverter.h"

// Converts one file in this process through a libsox effects chain ("input", ["rate"],
// ["channels"], ["dither"], "output") into a temporary WAV file next to the output, checks
// that file's own header, and gives it the canonical 44-byte header under the output name.
// libsox is not reentrant: one conversion at a time per process.
class Resampling : public FileConverter
{
    Q_OBJECT
public:
    explicit Resampling(QObject *parent = nullptr);

    // Returns a ConvertResult code and fills the report.
    int convert(const ConvertParams &params, ConvertReport *report = nullptr,
                const ConvertControl &control = ConvertControl());
    FileOutcome convertFile(const ConvertParams &params, const ConvertControl &control) override;
};
