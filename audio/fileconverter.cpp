/*
 * Gives the default probes: a header read in this process by probeAudioFormat, with the control
 * unused, and a batch that calls the virtual probe once per path, in path order.
 */
#include "audio/fileconverter.h"

#include "audio/audioprobe.h"

bool FileConverter::probe(const QString &path, AudioFormat *format, QString *error,
                          const ConvertControl &)
{
    return probeAudioFormat(path, format, error);
}

QVector<ProbeResult> FileConverter::probeMany(const QStringList &paths, const ConvertControl &control)
{
    QVector<ProbeResult> results(paths.size());
    for (int i = 0; i < paths.size(); ++i)
        results[i].ok = probe(paths.at(i), &results[i].format, &results[i].error, control);
    return results;
}
