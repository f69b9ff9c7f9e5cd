#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Why the window cannot open here (no display to show it on), for the user, or an empty
// string when Qt may try: a display is named, or a platform is chosen explicitly
// (QT_QPA_PLATFORM or -platform, e.g. "offscreen").
QString missingDisplayReason(const QStringList &arguments, const QProcessEnvironment &environment);
