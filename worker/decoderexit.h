#pragma once

#include <QString>

// Why a decoding process ended before answering, in words for the user, from its
// waitpid status: killed (probably for memory), crashed with a signal, out of memory, or
// stopped with some other exit status.
QString decoderEndReason(int waitStatus);
