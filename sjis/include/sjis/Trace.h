// The trace output: diagnostic lines in CP932 written, converted to UTF-8, to the
// process's standard output (or another stream the program chooses). Tests can
// collect the raw CP932 bytes instead.
#pragma once

#include <cstdio>
#include <string>

namespace trace {

// printf-style; fmt and the arguments are CP932. No line end is added.
void Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Write(const std::string& cp932);

// Where traces go; stdout at start. Only a program's main chooses it.
void SetOutput(std::FILE* stream);

// While alive, traces are collected here as CP932 bytes instead of being written.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  friend void Write(const std::string&);
  std::string text_;
  Capture* previous_;
};

}  // namespace trace
