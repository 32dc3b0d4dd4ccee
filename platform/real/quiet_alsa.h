#pragma once
// alsa-lib prints its complaints straight to the terminal. A machine without a sound card is
// normal for vexo (it then runs on silently), so they are kept off the terminal where the
// program looks for a device; the program says in its own words what it could not do.
#include <alsa/asoundlib.h>

namespace vexo {

inline void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

// While one lives, alsa-lib's error messages are dropped.
struct QuietAlsaErrors {
  QuietAlsaErrors() { snd_lib_error_set_handler(DropAlsaError); }
  ~QuietAlsaErrors() { snd_lib_error_set_handler(nullptr); }
  QuietAlsaErrors(const QuietAlsaErrors&) = delete;
  QuietAlsaErrors& operator=(const QuietAlsaErrors&) = delete;
};

}  // namespace vexo
