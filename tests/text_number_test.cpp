// Edit-box text to numbers: the one conversion of the range checks and the call gate.
#include "common/text_number.h"

#include <gtest/gtest.h>

#include <string>

#include "common/gbk.h"

namespace vexo {
namespace {

// Each row gives edit-box text and the int32 it must parse to. Leading blanks and one sign are
// skipped, digits are read up to the first non-digit, and text with no digits gives 0. Values out
// of range clamp, so "2147483648" gives 2147483647.
TEST(TextToInt32, Table) {
  struct Case {
    std::string text;
    int32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"20", 20},
      {"  86001", 86001},
      {"\t7", 7},
      {"+15", 15},
      {"-15", -15},
      {"-0", 0},
      {"12abc", 12},
      {"12 34", 12},
      {"9999.9", 9999},
      {"abc", 0},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"0x1F", 0},
      {Gbk("１２"), 0},  // full-width digits are not digits
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"000000000000000000000000000042", 42},
      {"99999999999999999999999999999", 2147483647},
      {"-99999999999999999999999999999", INT32_MIN},
  };
  // The quoted text streamed on failure names the row, so empty or blank-led cases stay visible.
  for (const Case& c : cases) EXPECT_EQ(TextToInt32(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToReal, Table) {
  struct Case {
    std::string text;
    double value;
  };
  // "1e3" reads as 1.0, so no exponent is parsed; "." and "7." show that a dot needs no digit on
  // either side of it.
  const Case cases[] = {
      {"", 0.0},   {"abc", 0.0}, {" 2.5s", 2.5}, {"-.5", -0.5},
      {"+3", 3.0}, {"1e3", 1.0}, {".", 0.0},     {"7.", 7.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextToReal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vexo
