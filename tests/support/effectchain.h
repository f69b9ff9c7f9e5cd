#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sox_effect_handler_t;

struct EffectRun
{
    QString error;      // empty when the chain ran
    quint64 clips = 0;  // samples clipped by the effects and the output
};

// Runs a file through libsox's "input" -> effect (given options) -> "output" into a signed
// integer WAV of `bits` bits and `channels` channels (0: the input's), so that one effect
// can be compared with another in the very same chain.
EffectRun runThroughEffect(const QString &from, const QString &to, const sox_effect_handler_t *effect,
                           const QStringList &options, unsigned channels, unsigned bits);
