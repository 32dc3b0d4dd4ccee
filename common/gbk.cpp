#include "common/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace vexo {
namespace {

// One converter per direction, opened once: conversions run for every widget text and every
// call, and everything runs on the window thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // An input sequence it cannot convert is replaced (by `replacement` in the target code) and
  // skipped one byte at a time, so no input is ever dropped silently whole.
  std::string Convert(const std::string& in, const std::string& replacement) {
    if (!Ok()) return in;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char buffer[1024];
    while (src_left > 0) {
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an unconvertible or truncated sequence.
      out += replacement;
      ++src;
      --src_left;
    }
    return out;
  }

 private:
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

}  // namespace

std::string ToGbk(const QString& text) {
  return Utf8ToGbk(text.toStdString());
}

std::string Gbk(const char* utf8_literal) { return Utf8ToGbk(utf8_literal); }

QString FromGbk(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

std::string GbkToUtf8(const std::string& gbk) {
  static Converter converter("UTF-8", "GBK");
  return converter.Convert(gbk, "\xEF\xBF\xBD");
}

std::string Utf8ToGbk(const std::string& utf8) {
  // A character that GBK lacks becomes "?" (or a close transliteration).
  static Converter converter("GBK//TRANSLIT", "UTF-8");
  return converter.Convert(utf8, "?");
}

}  // namespace vexo
