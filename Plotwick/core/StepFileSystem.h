// Saving a step file, one implementation per platform. Paths are the platform's file
// names as the editor holds them (CP932 on Windows).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plotwick {

// A new file beside the target that becomes the target once it is complete, so a
// failure never destroys what the target held. Saving through a symbolic link
// replaces the file it points to.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Create();
  bool Write(std::string_view data);
  // Makes the new file the target; until then the old file is untouched.
  bool Commit();
  // The system's text (CP932) for the last failure.
  std::string Error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plotwick
