#pragma once

// What the in-process conversion of one file returns. Callers treat exactly kConverted as
// success; FileOutcome turns the code into the status every other layer sees.
enum ConvertResult : int {
    kConverted = 1,         // a complete output file was written
    kFailed = 0,            // failed after the input opened; ConvertReport::reason says why
    kInputNotOpened = -1,   // the input did not open
    kCancelled = -2,        // stopped by a cancel request; nothing written
};
