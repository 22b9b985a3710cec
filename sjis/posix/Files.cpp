// Folders, arguments and streams on POSIX systems: names are the file system's bytes.
#include "sjis/Files.h"

#include <dirent.h>

#include <memory>

namespace sjis {

std::vector<std::string> FolderEntries(std::string_view folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(std::string(folder).c_str()), &closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv + (argc > 0), argv + argc}; }

void PrepareStandardStreams() {}  // already byte streams; terminals take UTF-8

}  // namespace sjis
