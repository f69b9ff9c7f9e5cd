/*
 * Gets a file's header format by resolving its path and opening it as an input the same way a
 * conversion would, then closing it again.
 */
#include "audio/audioprobe.h"

#include "audio/inputpath.h"
#include "audio/openinput.h"

bool probeAudioFormat(const QString &path, AudioFormat *format, QString *error)
{
    QString resolved;
    if (!resolveInputPath(path, &resolved, error))
        return false;
    OpenInput input;
    if (!openInput(resolved, &input, error))
        return false;
    *format = input.format;
    closeInput(&input);
    return true;
}
