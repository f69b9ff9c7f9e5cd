#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// A named target format offered to the user, in the window and on the command line.
struct Preset
{
    QString key;    // short lower-case name, e.g. "cd"
    QString name;   // shown to the user, e.g. "CD"
    quint32 sampleRate = 0;
    quint8 channels = 0;
    quint8 bitsPerSample = 0;
};

// Every preset, in the order they are offered.
const QVector<Preset> &presets();

// The preset whose key or name this is, compared without regard to case, blanks and
// hyphens ("cd", "CD", "wideband-voice", "Wideband voice"); null when there is none.
const Preset *findPreset(const QString &keyOrName);

// The target format a run uses when none is chosen: the one the window starts with.
const Preset &defaultPreset();
