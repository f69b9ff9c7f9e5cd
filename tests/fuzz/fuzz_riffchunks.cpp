// The RIFF chunk walker on arbitrary bytes: it must end, never read outside the file, and
// give either an error text or a layout whose offsets lie inside the file.

#include "fuzzcheck.h"
#include "wav/riffchunks.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const WavLayout layout = walkRiffChunks(buffer);
    if (!layout.ok) {
        FUZZ_CHECK(!layout.error.isEmpty());
        return 0;
    }
    const qint64 fileSize = bytes.size();
    FUZZ_CHECK(layout.fmtOffset >= 12 && layout.fmtOffset + 8 + 16 <= fileSize);
    FUZZ_CHECK(layout.fmtSize >= 16);
    FUZZ_CHECK(bytes.mid(int(layout.fmtOffset), 4) == "fmt ");
    FUZZ_CHECK(layout.dataOffset > layout.fmtOffset && layout.dataOffset <= fileSize);
    FUZZ_CHECK(bytes.mid(int(layout.dataOffset - 8), 4) == "data");
    FUZZ_CHECK(layout.dataSize >= 0 && layout.dataSize <= layout.declaredDataSize);
    FUZZ_CHECK(layout.dataOffset + layout.dataSize <= fileSize);
    if (isCanonicalLayout(layout))
        FUZZ_CHECK(layout.dataOffset == 44 && layout.formatTag == 1);
    return 0;
}
