#include "audio/fileconverter.h"

#include "audio/audioprobe.h"

bool FileConverter::probe(const QString &path, AudioFormat *format, QString *error,
                          const ConvertControl &)
{
    return probeAudioFormat(path, format, error);
}
