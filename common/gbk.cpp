#include "common/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace vexo {
namespace {

// Converts with iconv; an input sequence it cannot convert is replaced (by `replacement` in
// the target code) and skipped one byte at a time, so no input is ever dropped silently whole.
std::string Convert(const char* to, const char* from, const std::string& in,
                    const std::string& replacement, std::size_t skip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  out.reserve(in.size() * 2 + 4);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char buffer[1024];
  while (src_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an unconvertible or truncated sequence.
    out += replacement;
    const std::size_t n = std::min(skip, src_left);
    src += n;
    src_left -= n;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string ToGbk(const QString& text) {
  return Utf8ToGbk(text.toStdString());
}

std::string Gbk(const char* utf8_literal) { return Utf8ToGbk(utf8_literal); }

QString FromGbk(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

std::string GbkToUtf8(const std::string& gbk) {
  return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToGbk(const std::string& utf8) {
  // A character that GBK lacks becomes "?" (or a close transliteration).
  return Convert("GBK//TRANSLIT", "UTF-8", utf8, "?", 1);
}

}  // namespace vexo
