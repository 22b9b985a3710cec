// Reading the files a user names (scripts, step files, template bitmaps): one reader
// for the engine and the editor. Only regular files are read, they are opened without
// blocking (a FIFO or a device never hangs the program), and their size is bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

// Scripts and step files: far more than any real one (a step file of 16 MiB holds
// some 300,000 steps).
constexpr std::size_t kMaxTextFileBytes = std::size_t{16} << 20;
// Template bitmaps: an uncompressed 24-bit bitmap of an 8K screen is about 100 MiB.
constexpr std::size_t kMaxImageFileBytes = std::size_t{256} << 20;

enum class FileError {
  None,
  Open,        // missing, unreadable, or a name the file system refuses
  NotRegular,  // a folder, FIFO, socket or device
  TooLarge,    // more than the limit
  Read,        // the read itself failed
};

// Reads the whole regular file into out. fileName is the file system's name, bytes as
// given (never converted). On failure out is unchanged and *error says why.
bool ReadFileBytes(const std::string& fileName, std::size_t maxBytes, std::string& out, FileError* error = nullptr);

// The same for a text file of at most kMaxTextFileBytes, with each CR LF pair read as
// LF, as a text-mode read delivers it.
bool ReadTextFile(const std::string& fileName, std::string& out, FileError* error = nullptr);

// The one edge between file names and text. A file is opened by its file system's
// name, bytes as given or as a folder listing returns them, never by a converted form;
// this CP932 form of the name is for logs and display only (a character that CP932
// lacks shows as "?").
std::string FileNameForDisplay(std::string_view fileName);

}  // namespace sjis
