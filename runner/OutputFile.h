// Files the runner writes into folders that others may share (a CI workspace, /tmp):
// each is created new in its destination folder, never through a link or into a FIFO
// that someone planted there, and appears under its name only whole.
#pragma once

#include <string>
#include <string_view>

namespace runner {

// Writes bytes as the file path: into a private new file in path's folder, then renamed
// over path (which replaces a link or FIFO of that name, never what it points to). On
// failure nothing is left behind and error says why (one line).
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error);

// For a file written while the run goes on (a command's output): a new empty file put
// in place of path at once. Returns its descriptor (close-on-exec), or -1 with an error.
int CreateNewFile(const std::string& path, std::string& error);

// The path made absolute against the current folder (the run may change folders), as
// given otherwise: "link/../x" stays so, so that the system resolves it as a shell does.
std::string AbsolutePath(const std::string& path);

}  // namespace runner
