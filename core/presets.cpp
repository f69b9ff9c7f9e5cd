/*
 * Holds a fixed list of target formats and finds one by key or display name. Both sides are
 * compared after dropping case and every character that is not a letter or digit. The first entry
 * is the default.
 */
#include "core/presets.h"

namespace {

// Keeps only letters and digits, lower-cased, so "Wideband voice" and "wideband-voice" both fold
// to "widebandvoice".
QString folded(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            out.append(c.toLower());
    }
    return out;
}

} // namespace

const QVector<Preset> &presets()
{
    static const QVector<Preset> all{
        {QStringLiteral("cd"), QStringLiteral("CD"), 44100, 2, 16},
        {QStringLiteral("telephony"), QStringLiteral("Telephony"), 8000, 1, 16},
        {QStringLiteral("wideband"), QStringLiteral("Wideband voice"), 16000, 1, 16},
        {QStringLiteral("video"), QStringLiteral("Video"), 48000, 2, 24},
        {QStringLiteral("sampler"), QStringLiteral("Sampler"), 44100, 1, 16},
    };
    return all;
}

const Preset *findPreset(const QString &keyOrName)
{
    const QString wanted = folded(keyOrName);
    if (wanted.isEmpty())
        return nullptr;
    for (const Preset &p : presets()) {
        if (folded(p.key) == wanted || folded(p.name) == wanted)
            return &p;
    }
    return nullptr;
}

const Preset &defaultPreset()
{
    return presets().first();
}
