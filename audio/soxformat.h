#pragma once

#include "audio/convertreport.h"
#include "audio/inputcheck.h"

struct sox_format_t;

// The format an open libsox handle declares, in the program's own terms.
AudioFormat audioFormatOf(const sox_format_t *handle);
DeclaredInput declaredInputOf(const sox_format_t *handle, qint64 fileSize);
