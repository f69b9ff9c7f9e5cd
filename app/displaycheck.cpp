/*
 * Decides from the environment and the arguments alone, before any Qt application exists, whether
 * the window should not even try to open. It returns a message for the user when it should not.
 */
#include "app/displaycheck.h"

QString missingDisplayReason(const QStringList &arguments, const QProcessEnvironment &environment)
{
    // Any one of these being non-empty is enough.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QLatin1String(name)).isEmpty())
            return {};
    }
    // Both one- and two-dash forms are accepted, with the value either separate or after '='.
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("-platform") || arg == QLatin1String("--platform")
            || arg.startsWith(QLatin1String("-platform=")) || arg.startsWith(QLatin1String("--platform=")))
            return {};
    }
    return QStringLiteral(
        "vesk-tarnel-converter: the window needs a display, and none is available here "
        "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "To convert without a window, use the command line: vesk-tarnel-convert --help\n");
}
