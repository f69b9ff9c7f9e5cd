// The field-list form of a conversion command: arbitrary bytes split at NUL into fields,
// so that commas, quotes and any other character can stand inside a field.

#include "core/conversioncommand.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QStringList fields;
    for (const QByteArray &field : bytes.split('\0'))
        fields.append(QString::fromUtf8(field));
    checkParsedCommand(fields, parseCommandFields(fields));
    return 0;
}
