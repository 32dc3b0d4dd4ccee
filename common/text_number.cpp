/*
 * Turns edit-box text into numbers by scanning a leading blank-and-sign prefix by hand, so
 * trailing text is ignored, nothing throws and neither result depends on the locale.
 */
#include "common/text_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vexo {

int32_t TextToInt32(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  // One past INT32_MAX, so "-2147483648" reaches INT32_MIN after negation while any larger
  // magnitude clamps to a bound.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // stays clamped however many digits follow
    ++i;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double TextToReal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::size_t j = i;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
  std::size_t digits = 0;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++digits;
  if (j < text.size() && text[j] == '.') {
    ++j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++digits;
  }
  // Text such as "-." or "abc" has no digits and gives 0 without calling from_chars.
  if (digits == 0) return 0.0;
  // from_chars ignores the locale (Qt sets the user's, which may use a decimal comma).
  std::size_t begin = i;
  // from_chars accepts a leading '-' but not '+', so the plus is skipped: "+2.5" is parsed from
  // "2.5".
  if (text[begin] == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + begin, text.data() + j, value);
  // A number out of the double range, such as 400 digits, makes from_chars report an error, and
  // the result is 0.
  if (result.ec != std::errc()) return 0.0;
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace vexo
