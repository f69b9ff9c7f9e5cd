#pragma once

struct FileAccess;

// Test builds of the worker only: run inside the confined child, after confinement and
// before the conversion, this tries what a decoder taken over by a crafted file would
// try, and writes one line per attempt to standard error: "escape <what>: refused (<why>)"
// or "escape <what>: ALLOWED". The home folder is $HOME; the other output folder is
// $VTC_ESCAPE_OTHER_FOLDER.
void tryToEscape(const FileAccess &access);

// Test builds of the worker only: a child given an input named "crash-the-decoder*" dies
// of SIGSEGV before it answers, as one whose decoder a crafted file took over and crashed.
void crashOnMarkedInput(const FileAccess &access);
