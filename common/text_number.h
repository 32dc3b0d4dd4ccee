#pragma once
// Conversions of edit-box texts to numbers, shared by the range checks, the call-interval
// gate and the port setting.
#include <cstdint>
#include <string>

namespace vexo {

// Leading blanks, an optional sign, decimal digits; the rest is ignored. No digits gives 0.
// The value is clamped to the signed 32-bit range.
int32_t TextToInt32(const std::string& text);

// Leading blanks, then a decimal real number (sign, digits, a fraction); the rest is ignored.
// No number gives 0.
double TextToReal(const std::string& text);

}  // namespace vexo
