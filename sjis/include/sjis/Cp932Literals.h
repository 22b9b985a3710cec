// Included by every source file whose string literals must be Shift-JIS (CP932) bytes at
// run time, as the script files, logs and traces are. The build compiles exactly the files
// that include this header with CP932 literals (cmake/TextRule.cmake), whatever target
// they sit in; every other file keeps UTF-8 literals. The check stops a build that
// compiled such a file otherwise.
#pragma once

// The fuzz targets' clang build has no CP932 execution character set; it says so.
#ifndef TOVAMO_UTF8_LITERALS
static_assert(sizeof("あ") == 3 && static_cast<unsigned char>("あ"[0]) == 0x82 &&
                  static_cast<unsigned char>("あ"[1]) == 0xA0,
              "this file's literals must be compiled as CP932: see cmake/TextRule.cmake");
#endif
