#include "audio/audioprobe.h"

#include "audio/inputpath.h"
#include "audio/soxformat.h"
#include "audio/soxruntime.h"

#include <QFile>

#include <sox.h>

bool probeAudioFormat(const QString &path, AudioFormat *format, QString *error)
{
    QString resolved;
    if (!resolveInputPath(path, &resolved, error))
        return false;
    if (!soxReady()) {
        *error = QStringLiteral("the audio library could not start");
        return false;
    }
    clearSoxFailure();
    sox_format_t *in = sox_open_read(QFile::encodeName(resolved).constData(), nullptr, nullptr, nullptr);
    if (!in) {
        const QString why = takeSoxFailure();
        *error = QStringLiteral("cannot open the input: %1")
                     .arg(why.isEmpty() ? QStringLiteral("not a known audio format") : why);
        return false;
    }
    *format = audioFormatOf(in);
    sox_close(in);
    return true;
}
