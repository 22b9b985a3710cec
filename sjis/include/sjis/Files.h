// The file system and the process's streams. File names inside the programs are the
// file system's own: its bytes on POSIX, UTF-8 on Windows (turned into UTF-16 for the
// wide API where a file is opened), so that every name can be listed and opened again
// whatever the locale or ANSI code page; FileNameForDisplay (TextFile.h) shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sjis {

// The names (without the folder) of every entry of a folder, "." and ".." excluded,
// in no particular order; empty when the folder cannot be read.
std::vector<std::string> FolderEntries(std::string_view folder);

// The program's arguments after the program name, as file names are kept: POSIX the
// bytes as given; Windows UTF-8 of the wide command line, which keeps every character
// whatever the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes standard output and standard error carry the UTF-8 bytes the programs write
// unchanged (no line-end translation), and a console show them as UTF-8.
void PrepareStandardStreams();

}  // namespace sjis
