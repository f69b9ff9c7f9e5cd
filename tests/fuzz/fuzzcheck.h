#pragma once

// Checks shared by the fuzz targets. A failed check aborts, which libFuzzer reports as a
// crash together with the input that caused it.

#include "core/conversioncommand.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)

// A refused command says why; an accepted one holds numbers in range and one file per
// field after the seventh, each with a ".wav" output.
inline void checkParsedCommand(const QStringList &fields, const ConversionCommand &cmd)
{
    if (!cmd.ok) {
        FUZZ_CHECK(!cmd.error.isEmpty());
        return;
    }
    FUZZ_CHECK(cmd.error.isEmpty());
    FUZZ_CHECK(fields.first().startsWith(QStringLiteral("$DoConvert")));
    if (fields.size() > 2)
        FUZZ_CHECK(cmd.params.sampleRate >= 1 && cmd.params.sampleRate <= 768000);
    if (fields.size() > 3)
        FUZZ_CHECK(cmd.params.channels >= 1 && cmd.params.channels <= 64);
    if (fields.size() > 4) {
        const int bits = cmd.params.bitsPerSample;
        FUZZ_CHECK(bits == 8 || bits == 16 || bits == 24 || bits == 32);
    }
    FUZZ_CHECK(cmd.files.size() == qMax(0, fields.size() - 7));
    for (int i = 0; i < cmd.files.size(); ++i) {
        const BatchFile &file = cmd.files.at(i);
        FUZZ_CHECK(file.inputPath == fields.at(i + 7));
        FUZZ_CHECK(file.refusal.isEmpty());
        FUZZ_CHECK(file.outputPath.endsWith(cmd.suffix + QStringLiteral(".wav")));
        // The output lies in the named folder, or beside the input when none is named.
        const QString inputFolder = file.inputPath.left(file.inputPath.lastIndexOf(QLatin1Char('/')) + 1);
        FUZZ_CHECK(file.outputPath.startsWith(cmd.outputFolder.isEmpty() ? inputFolder : cmd.outputFolder));
    }
}
