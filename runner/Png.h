// PNG files of screen pictures, written with libpng.
#pragma once

#include <string>

#include "desktop/Image.h"

namespace runner {

// Writes the picture (BGR, as captured) to path as an 8-bit RGB PNG. False with an
// error line when the file cannot be written.
bool WritePng(const std::string& path, const desktop::Image& image, std::string& error);

// The part of image inside the rectangle (clipped to the picture); empty when none is.
desktop::Image Crop(const desktop::Image& image, int left, int top, int width, int height);

}  // namespace runner
