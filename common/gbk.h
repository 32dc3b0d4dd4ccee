#pragma once
// The system's texts are GBK bytes; widgets speak QString. Conversion happens only here.
#include <QString>
#include <string>

namespace vexo {

std::string ToGbk(const QString& text);
// Invalid or incomplete sequences become U+FFFD; a zero byte stays a U+0000 character.
QString FromGbk(const std::string& gbk);
// GBK bytes as the file system's UTF-8 bytes, and back.
// A UTF-8 literal of the source code as the GBK bytes the logic works with: Gbk("服务员").
std::string Gbk(const char* utf8_literal);
std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);

}  // namespace vexo
