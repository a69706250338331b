#pragma once
// ALSA's library prints its own complaints on standard error (a missing sequencer, an unknown
// device); rz says what went wrong in its own words instead.

#include <alsa/asoundlib.h>

namespace rzstandalone {

inline void ignoreAlsaLibraryMessage(const char*, int, const char*, int, const char*, ...) {}

inline void quietAlsaLibraryMessages() { snd_lib_error_set_handler(ignoreAlsaLibraryMessage); }

}  // namespace rzstandalone
