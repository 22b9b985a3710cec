// Reads a template bitmap from a file, without an image-codec library that would cost
// every program's start-up: BMP (1, 4, 8, 16, 24 and 32 bits a pixel, by content,
// whatever the name says), PNG and JPEG. Platform-free.
#pragma once

#include <string>

#include "desktop/Image.h"

namespace desktop::match {

// Decodes the file at path (a file system path) into out as 8-bit BGR; grey and
// palette pictures become three equal or looked-up channels, an alpha channel is
// dropped. False, with out emptied, when the file is missing, unreadable or in a form
// the decoder does not read (RLE-compressed BMP among them). Never throws.
bool ReadTemplateFile(const std::string& path, Image& out);

}  // namespace desktop::match
