#include "sjis/TextFile.h"

#include <utility>

namespace sjis {

bool ReadTextFile(const std::string& fileName, std::string& out, FileError* error) {
  std::string raw;
  if (!ReadFileBytes(fileName, kMaxTextFileBytes, raw, error)) return false;
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  out = std::move(text);
  return true;
}

}  // namespace sjis
