// The string form of a conversion command: arbitrary bytes as UTF-8 text, split at commas
// and parsed. A parsed command must hold only values that give a correct file.

#include "core/conversioncommand.h"
#include "fuzzcheck.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString command = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList fields = splitCommand(command);
    FUZZ_CHECK(fields.size() == command.count(QLatin1Char(',')) + 1);
    checkParsedCommand(fields, parseCommandFields(fields));
    return 0;
}
