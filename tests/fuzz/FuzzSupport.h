// What both fuzz targets need: a scratch folder on tmpfs, the input written to a file,
// and a property check that keeps the input when it fails. (The targets build without
// GoogleTest, so the tests' shared helpers do not serve here.)
#pragma once

#include <stdlib.h>  // mkdtemp

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sjis/Trace.h"

namespace fuzz {

// A fresh folder under /dev/shm (the saves sync their files, which a disk would make
// slow), removed at the end. Traces are converted as usual but not shown.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    std::string pattern = "/dev/shm/tovamo-fuzz-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    trace::SetOutput(std::fopen("/dev/null", "w"));
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces the file's content with the fuzzer's input.
inline void WriteInput(const std::string& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reports a property that does not hold as a crash, which keeps the input.
inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", what);
  std::abort();
}

}  // namespace fuzz
