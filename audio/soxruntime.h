#pragma once

#include <QStringList>

// libsox is initialised once per process, before its first use, and shut down once when
// the process ends (initialising it again after a shutdown crashes format plug-ins).
void ensureSoxInitialised();

// Whether libsox started; false when sox_init failed (then nothing can be converted).
bool soxReady();

// File extensions (lower case, without the dot) of the formats libsox can read here.
QStringList soxReadableExtensions();

// libsox reports its errors as text to a message handler rather than to the caller.
// These give the most recent failure message (e.g. "can't open input file `x': ...")
// so that it can become part of the reason shown to the user.
void clearSoxFailure();
QString takeSoxFailure();

// Every failure and warning message since clearSoxFailure, oldest first: the earlier ones
// often say more than the last ("can't open input file `x': " with nothing after it).
QStringList takeSoxMessages();

// Why libsox could not open inputPath, in plain words, from its messages since
// clearSoxFailure (which go to the log as they arrive).
QString soxOpenFailureReason(const QString &inputPath);
