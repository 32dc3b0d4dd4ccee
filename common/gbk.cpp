#include "common/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace vexo {
namespace {

// The conversions go through GB18030, which reads and writes every GBK sequence as GBK does,
// and also takes the codes that GBK converters reject (the user-defined areas become
// private-use characters and back) and every other character (as a four-byte sequence), so
// that no text changes or goes missing between the logic, the widgets and the file system.
//
// One GBK byte lies outside GB18030: the single byte 0x80, the euro sign of the GBK code
// page. In the logic it keeps that meaning both ways, so that seat texts, measured and indexed
// in bytes, and the files and clients that use it read as before. (GB18030's own euro sign,
// A2E3, reads as the euro sign too, and becomes 0x80 in the logic.) Files are written with
// A2E3: see AsGb18030.
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr char kEuroGbk = '\x80';
constexpr std::string_view kEuroGb18030 = "\xA2\xE3";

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

  // Whether the few bytes `in` convert whole, with nothing refused or left over (all of them
  // where no converter opened: Convert passes them on as they are).
  bool TakesWhole(std::string_view in) {
    if (!Ok()) return true;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char buffer[16];
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
    return rc != static_cast<std::size_t>(-1) && src_left == 0;
  }

  // Appends `in` converted to `out`. A sequence it cannot convert is handed to `on_bad`,
  // which appends its replacement and tells how many bytes it takes; so no input is ever
  // dropped silently whole.
  template <typename OnBad>
  void Convert(std::string_view in, std::string& out, OnBad on_bad) {
    if (!Ok()) {
      out.append(in);
      return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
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
      const std::size_t taken = on_bad(std::string_view(src, src_left), out);
      src += taken;
      src_left -= taken;
    }
  }

 private:
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

// Every text a widget shows passes FromGbk, most of them per call (log line, counter, list
// cells), so the two-byte codes are read from a table: made once, by the converter itself, so
// they read exactly as it reads them. Whatever the table does not hold (four-byte sequences, a
// code the converter refuses) goes through the converter, the whole text at once.
class TwoByteCodes {
 public:
  static constexpr int kLeads = 0xFE - 0x81 + 1;
  static constexpr int kTrails = 0xFE - 0x40 + 1;
  static constexpr char16_t kNotHere = 0;  // no two-byte code reads as U+0000

  TwoByteCodes() : units_(kLeads * kTrails, kNotHere) {
    const iconv_t cd = iconv_open("UTF-16LE", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[8];
        char* src = in;
        char* dst = reinterpret_cast<char*>(out);
        std::size_t src_left = sizeof in, dst_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
        // One UTF-16 unit, all bytes taken; anything else stays with the converter.
        if (rc == static_cast<std::size_t>(-1) || src_left != 0 || sizeof out - dst_left != 2) {
          continue;
        }
        units_[Index(lead, trail)] = static_cast<char16_t>(out[0] | out[1] << 8);
      }
    }
    iconv_close(cd);
  }

  // The character of a two-byte code, or kNotHere.
  char16_t Unit(unsigned char lead, unsigned char trail) const {
    return units_[Index(lead, trail)];
  }

 private:
  static std::size_t Index(int lead, int trail) {
    return static_cast<std::size_t>((lead - 0x81) * kTrails + (trail - 0x40));
  }
  std::vector<char16_t> units_;
};

}  // namespace

std::string ToGbk(const QString& text) {
  // ASCII is the same in both, a byte per character.
  std::string out(static_cast<std::size_t>(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit >= 0x80) return Utf8ToGbk(text.toStdString());
    out[static_cast<std::size_t>(i)] = static_cast<char>(unit);
  }
  return out;
}

std::string Gbk(const char* utf8_literal) { return Utf8ToGbk(utf8_literal); }

QString FromGbk(const std::string& gbk) {
  static const TwoByteCodes codes;
  const std::size_t size = gbk.size();
  QString out(static_cast<qsizetype>(size), Qt::Uninitialized);  // never more units than bytes
  QChar* const begin = out.data();
  QChar* end = begin;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      *end++ = QChar(byte);
    } else if (byte == 0x80) {
      *end++ = QChar(0x20AC);  // the euro sign, as GbkToUtf8 reads it
    } else if (byte == 0xFF || i + 1 == size) {
      *end++ = QChar(QChar::ReplacementCharacter);
    } else {
      const auto trail = static_cast<unsigned char>(gbk[i + 1]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
        if (trail >= 0x30 && trail <= 0x39) return QString::fromStdString(GbkToUtf8(gbk));
        // Not a code: the lead byte is replaced and the next byte read on its own.
        *end++ = QChar(QChar::ReplacementCharacter);
        continue;
      }
      const char16_t unit = codes.Unit(byte, trail);
      if (unit == TwoByteCodes::kNotHere) return QString::fromStdString(GbkToUtf8(gbk));
      *end++ = QChar(unit);
      ++i;
    }
  }
  out.truncate(end - begin);
  return out;
}

std::string GbkToUtf8(const std::string& gbk) {
  static Converter converter("UTF-8", "GB18030");
  std::string out;
  out.reserve(gbk.size() * 2 + 4);
  converter.Convert(gbk, out, [](std::string_view bad, std::string& o) -> std::size_t {
    o += bad.front() == kEuroGbk ? kEuroUtf8 : std::string_view("\xEF\xBF\xBD");
    return 1;
  });
  return out;
}

std::string Utf8ToGbk(const std::string& utf8) {
  static Converter converter("GB18030", "UTF-8");
  std::string out;
  out.reserve(utf8.size() + 4);
  // Invalid UTF-8 (it does not come from Qt or our sources) becomes "?", a byte at a time.
  const auto on_bad = [](std::string_view, std::string& o) -> std::size_t {
    o += '?';
    return 1;
  };
  std::string_view rest(utf8);
  for (std::size_t euro; (euro = rest.find(kEuroUtf8)) != std::string_view::npos;) {
    converter.Convert(rest.substr(0, euro), out, on_bad);
    out += kEuroGbk;
    rest.remove_prefix(euro + kEuroUtf8.size());
  }
  converter.Convert(rest, out, on_bad);
  return out;
}

std::size_t GbkCharBytes(const std::string& gbk, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(gbk[i]); };
  const auto in = [](unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
  };
  if (!IsGbkLeadByte(gbk[at]) || at + 1 >= gbk.size()) return 1;
  const unsigned char second = byte(at + 1);
  if (in(second, 0x30, 0x39)) {
    // Lead, digit, lead, digit: GB18030 leaves ranges of these unassigned (past 84 31 A4 39,
    // before 90 30 81 30, ...), and the converter reads those a byte at a time. It is asked.
    static Converter converter("UTF-16LE", "GB18030");
    const bool four = at + 3 < gbk.size() && IsGbkLeadByte(gbk[at + 2]) &&
                      in(byte(at + 3), 0x30, 0x39) &&
                      converter.TakesWhole(std::string_view(gbk).substr(at, 4));
    return four ? 4 : 1;
  }
  return second >= 0x40 && second != 0x7F && second != 0xFF ? 2 : 1;
}

bool IsGbkLeadByte(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

std::string AsGb18030(const std::string& gbk) {
  if (gbk.find(kEuroGbk) == std::string::npos) return gbk;
  std::string out;
  out.reserve(gbk.size() + 8);
  // Sequences are read as the converter reads them: a 0x80 is the euro sign only where it is
  // no trail byte of a code.
  for (std::size_t i = 0; i < gbk.size();) {
    if (gbk[i] == kEuroGbk) {
      out += kEuroGb18030;
      ++i;
      continue;
    }
    const std::size_t length = GbkCharBytes(gbk, i);
    out.append(gbk, i, length);
    i += length;
  }
  return out;
}

}  // namespace vexo
