#pragma once
// A whole file's bytes, as the program left them.
#include <fstream>
#include <iterator>
#include <string>

namespace vexo {

// Every byte of the file at `path`; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vexo
