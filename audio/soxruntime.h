#pragma once

#include <QStringList>

// libsox is initialised once per process, before its first use, and shut down once when
// the process ends (initialising it again after a shutdown crashes format plug-ins).
void ensureSoxInitialised();

// File extensions (lower case, without the dot) of the formats libsox can read here.
QStringList soxReadableExtensions();
