#include "audio/soxruntime.h"

#include "audio/failurereason.h"

#include <sox.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <QDebug>
#include <QSet>

namespace {

std::once_flag g_initOnce;
bool g_ready = false;
std::atomic_bool g_pluginsOnlyWhenAsked{false};
std::atomic_bool g_pluginsLoaded{false};
std::atomic_bool g_pluginsWanted{false};
std::once_flag g_pluginsOnce;

std::mutex g_failureMutex;
QString g_lastFailure;
QStringList g_messages;   // failures and warnings since the last clearSoxFailure
constexpr int kMessagesKept = 16;

void onSoxMessage(unsigned level, const char *, const char *fmt, va_list ap)
{
    if (level > 2)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    const QString message = QString::fromLocal8Bit(text).trimmed();
    qDebug().noquote() << (level == 1 ? "libsox failure:" : "libsox warning:") << message;
    std::lock_guard<std::mutex> lock(g_failureMutex);
    if (g_messages.size() < kMessagesKept)
        g_messages << message;
    if (level == 1)
        g_lastFailure = message;
}

void shutDownSox()
{
    sox_quit();
}

void startSox()
{
    std::call_once(g_initOnce, [] {
        sox_globals_t *globals = sox_get_globals();
        globals->output_message_handler = onSoxMessage;
        globals->verbosity = 2;
        // Samples per block between the effects: four times libsox's default halves the
        // calls and system calls per second of audio; every result stays the same, as no
        // effect in the chain depends on how its input is cut into blocks.
        globals->bufsiz = 32768;
        g_ready = sox_init() == SOX_SUCCESS;
        if (!g_ready) {
            qDebug() << "libsox failed to initialise";
            return;
        }
        std::atexit(shutDownSox);
    });
}

} // namespace

void ensureSoxInitialised()
{
    startSox();
    if (g_ready && !g_pluginsOnlyWhenAsked.load())
        loadSoxPlugins();
}

void loadSoxPluginsOnlyWhenAsked()
{
    g_pluginsOnlyWhenAsked = true;
}

void loadSoxPlugins()
{
    startSox();
    if (!g_ready)
        return;
    std::call_once(g_pluginsOnce, [] {
        // sox_format_init loads the format plug-ins (FLAC, Ogg Vorbis, MP3...) and lists
        // them after the built-in formats; libsox would otherwise load them on the first
        // name or content its built-in formats do not know.
        if (sox_format_init() != SOX_SUCCESS)
            qDebug() << "libsox's format plug-ins could not be loaded";
        g_pluginsLoaded = true;
    });
}

bool soxPluginsLoaded()
{
    return g_pluginsLoaded.load();
}

bool wantSoxPlugins()
{
    if (!g_pluginsOnlyWhenAsked.load() || g_pluginsLoaded.load())
        return false;
    g_pluginsWanted = true;
    return true;
}

bool soxPluginsWanted()
{
    return g_pluginsWanted.load();
}

bool soxReady()
{
    ensureSoxInitialised();
    return g_ready;
}

QStringList soxReadableExtensions()
{
    loadSoxPlugins();
    // Headerless sample dumps: libsox cannot read them without being told their format,
    // and their extensions (".dat", ".raw") often name files that are not audio at all.
    static const QSet<QString> headerless{
        "raw", "dat", "cdda", "cdr", "sln", "vox", "ima", "al", "ul", "la", "lu",
        "f4", "f8", "f32", "f64", "s1", "s2", "s3", "s4", "s8", "s16", "s24", "s32",
        "u1", "u2", "u3", "u4", "u8", "u16", "u24", "u32", "sb", "sw", "sl", "ub", "uw"};
    QSet<QString> seen = headerless;
    QStringList extensions;
    for (const sox_format_tab_t *tab = sox_get_format_fns(); tab && tab->fn; ++tab) {
        const sox_format_handler_t *handler = tab->fn();
        if (!handler || !handler->read || (handler->flags & SOX_FILE_DEVICE))
            continue;
        for (const char *const *name = handler->names; name && *name; ++name) {
            const QString ext = QString::fromLatin1(*name).toLower();
            if (!seen.contains(ext)) {
                seen.insert(ext);
                extensions << ext;
            }
        }
    }
    extensions.sort();
    return extensions;
}

void clearSoxFailure()
{
    std::lock_guard<std::mutex> lock(g_failureMutex);
    g_lastFailure.clear();
    g_messages.clear();
}

QString takeSoxFailure()
{
    std::lock_guard<std::mutex> lock(g_failureMutex);
    QString message = g_lastFailure;
    g_lastFailure.clear();
    return message;
}

QString soxOpenFailureReason(const QString &inputPath)
{
    FailureContext context;
    context.stage = FailureContext::Opening;
    context.inputPath = inputPath;
    context.messages = takeSoxMessages();
    clearSoxFailure();
    return plainFailureReason(context);
}

QStringList takeSoxMessages()
{
    std::lock_guard<std::mutex> lock(g_failureMutex);
    QStringList messages;
    messages.swap(g_messages);
    return messages;
}
