#pragma once

#include <QString>

// Why an input path must not be handed on (not an existing regular local file), or an
// empty string when it may. libsox runs a name starting with "|" as a shell command and
// downloads one that looks like a URL: such a name passes only when a real file has it,
// and reaches libsox only as that file's canonical absolute path (resolveInputPath).
// Every layer that takes an input path asks this.
QString unsafeInputReason(const QString &inputPath);

// Checks that path is safe (above), not empty and passable to the decoder, and gives its
// absolute, resolved path, the only form handed to libsox. It looks only at the file's
// name and metadata: the file's bytes are read where decoding runs (openInput).
bool resolveInputPath(const QString &path, QString *resolved, QString *error);
