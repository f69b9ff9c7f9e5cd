#include "audio/ffmpeginput.h"

#include "audio/ffmpegapi.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <atomic>
#include <mutex>

namespace {

const char kModuleName[] = "libvesk-tarnel-ffmpeg.so";

// The module lies beside the executables; the test programs run from a folder next to
// theirs ("tests", "fuzz"), so the "bin" folder beside the own one is tried as well.
const FfmpegApi *loadModule()
{
    const QString exeDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    for (const QString &dir : {exeDir, exeDir + QStringLiteral("/../bin")}) {
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(kModuleName));
        void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            continue;
        auto entry = reinterpret_cast<const FfmpegApi *(*)()>(dlsym(module, VTC_FFMPEG_API_SYMBOL));
        if (entry)
            return entry();
        qDebug().noquote() << "the FFmpeg decoder module has no entry:" << path;
    }
    qDebug().noquote() << "the FFmpeg decoder module could not be loaded:" << dlerror();
    return nullptr;
}

std::atomic_bool g_onlyWhenPreloaded{false};
std::atomic_bool g_wanted{false};
std::once_flag g_loadOnce;
const FfmpegApi *g_loaded = nullptr;

const FfmpegApi *load()
{
    std::call_once(g_loadOnce, [] { g_loaded = loadModule(); });
    return g_loaded;
}

// Loaded once, on the first file that needs it, and kept for the process's life; in a
// process that loads it only when told, a file that needs it is noted instead.
const FfmpegApi *api()
{
    if (!g_onlyWhenPreloaded.load())
        return load();
    if (!g_loaded)
        g_wanted = true;
    return g_loaded;
}

} // namespace

void preloadFfmpegDecoder()
{
    load();
}

void loadFfmpegOnlyWhenPreloaded()
{
    g_onlyWhenPreloaded = true;
}

bool ffmpegWanted()
{
    return g_wanted.load();
}

bool ffmpegLoaded()
{
    return g_loaded != nullptr;
}

sox_format_t *openFfmpegInput(const QString &path, QString *error, bool *aboutTheFile)
{
    if (aboutTheFile)
        *aboutTheFile = false;
    const FfmpegApi *ffmpeg = api();
    if (!ffmpeg) {
        error->clear();   // as for a file FFmpeg does not recognise
        return nullptr;
    }
    return ffmpeg->open(path, error, aboutTheFile);
}

void closeFfmpegInput(sox_format_t *handle)
{
    if (handle && api())
        api()->close(handle);
}

bool isFfmpegInput(const sox_format_t *handle)
{
    return handle && api() && api()->isOwnHandle(handle);
}

AudioFormat ffmpegAudioFormat(const sox_format_t *handle)
{
    return api()->format(handle);
}

QStringList ffmpegDecodeWarnings(const sox_format_t *handle)
{
    return api()->warnings(handle);
}

QStringList ffmpegExtraExtensions()
{
    return {QStringLiteral("m4a"), QStringLiteral("m4b"), QStringLiteral("mp4"), QStringLiteral("mov"),
            QStringLiteral("3gp"), QStringLiteral("aac"), QStringLiteral("opus"), QStringLiteral("oga"),
            QStringLiteral("webm"), QStringLiteral("mka"), QStringLiteral("mkv"), QStringLiteral("wma"),
            QStringLiteral("asf"), QStringLiteral("mp1"), QStringLiteral("mp2"), QStringLiteral("spx"),
            QStringLiteral("shn"), QStringLiteral("caf"), QStringLiteral("ac3"), QStringLiteral("wv"),
            QStringLiteral("ape"), QStringLiteral("tta"), QStringLiteral("aifc")};
}
