#pragma once

#include <sox.h>

// Whether libsox holds a file's samples as WAV's plain integer PCM in this machine's
// little-endian byte order: 8-bit unsigned, or 16-, 24- or 32-bit signed.
inline bool isPlainWavPcm(const sox_encodinginfo_t &e)
{
    const bool known = (e.encoding == SOX_ENCODING_UNSIGNED && e.bits_per_sample == 8)
                       || (e.encoding == SOX_ENCODING_SIGN2
                           && (e.bits_per_sample == 16 || e.bits_per_sample == 24 || e.bits_per_sample == 32));
    return known && e.reverse_bytes == sox_option_no && e.reverse_nibbles == sox_option_no
           && e.reverse_bits == sox_option_no;
}
