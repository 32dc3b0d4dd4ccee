#pragma once
// The system's texts are GBK bytes; widgets speak QString. Conversion happens only here, and
// goes through GB18030, GBK's superset: every GBK text converts as GBK does, the codes that
// GBK converters reject (user-defined areas, unassigned codes) come back byte for byte, and a
// character outside GBK (a file name's "ö", "한" or no-break space) is kept as GB18030's
// four-byte sequence, so a text survives every trip between the logic and the widgets.
#include <QString>
#include <cstddef>
#include <string>

namespace vexo {

std::string ToGbk(const QString& text);
// Invalid or incomplete sequences become U+FFFD; a zero byte stays a U+0000 character.
QString FromGbk(const std::string& gbk);
// A UTF-8 literal of the source code as the GBK bytes the logic works with: Gbk("服务员").
std::string Gbk(const char* utf8_literal);
// GBK bytes as the file system's UTF-8 bytes, and back.
std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);
// GBK bytes as files are written: pure GB18030. The logic's one-byte euro sign 0x80 (GBK's
// code page habit, which GB18030 readers such as iconv stop at) becomes GB18030's A2 E3;
// every other byte stays, a 0x80 inside a two-byte code included. Both read as the euro sign.
std::string AsGb18030(const std::string& gbk);
// Bytes of the character that starts at `at`, as the converter reads it: GBK's two-byte codes
// and GB18030's assigned four-byte ones are one character; a byte that starts no whole code is
// one (the lead byte of an unassigned four-byte sequence too).
std::size_t GbkCharBytes(const std::string& gbk, std::size_t at);
// A byte that two- and four-byte codes start with: 0x81 to 0xFE. Where it starts no whole code,
// a trail byte put after it (as a text cut there and marked) would pair with it.
bool IsGbkLeadByte(char byte);

}  // namespace vexo
