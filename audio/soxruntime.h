#pragma once

#include <QStringList>

// libsox is initialised once per process, before its first use, and shut down once when
// the process ends (initialising it again after a shutdown crashes format plug-ins).
void ensureSoxInitialised();

// Whether libsox started; false when sox_init failed (then nothing can be converted).
bool soxReady();

// File extensions (lower case, without the dot) of the formats libsox can read here,
// its format plug-ins' included (they are loaded for the answer).
QStringList soxReadableExtensions();

// libsox reads WAV, AIFF, AU and its other built-in formats by itself; FLAC, MP3, Ogg
// Vorbis and the rest come from format plug-ins, some thirty libraries with those they
// need. For a process whose decoding runs in confined children, which could not load
// them: from now on the plug-ins are loaded only by loadSoxPlugins, and a file that
// libsox could not open while they were not loaded is only noted (soxPluginsWanted), so
// that the process can load them and decode that file again. A process that meets only
// built-in formats never carries them: its children start and end faster.
void loadSoxPluginsOnlyWhenAsked();
void loadSoxPlugins();
bool soxPluginsLoaded();

// Called when libsox could not open a file: answers whether that may be for want of the
// plug-ins (then the file is noted as needing them and is to be decoded again later).
bool wantSoxPlugins();
bool soxPluginsWanted();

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
