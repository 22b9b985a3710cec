// Finding a template bitmap inside a captured picture, as the script engine sees it.
// The OpenCV matcher (desktop/TemplateMatcher.h) implements it; the engine only knows
// this interface, so it links no image library.
#pragma once

#include <string>

#include "desktop/ExactScore.h"
#include "desktop/Image.h"

namespace desktop {

struct MatchResult {
  int x = 0;  // top-left corner of the best match, in picture coordinates
  int y = 0;
  double score = 0.0;  // best normalised cross-correlation, 0.0 .. 1.0 (rounded)
  ExactScore exact;    // the same score as integers, for exact comparisons
};

class ImageMatcher {
 public:
  virtual ~ImageMatcher() = default;

  // Reads the bitmap at path (a file system path). False when it cannot be read.
  // Never throws.
  virtual bool LoadTemplate(const std::string& path) = 0;
  virtual int TemplateWidth() const = 0;
  virtual int TemplateHeight() const = 0;

  // Scores every position of the loaded template inside screen and reports the first
  // position in row order with the greatest exact score. False when no template is loaded or it does not fit inside
  // screen. Never throws.
  virtual bool Match(const Image& screen, MatchResult& out) = 0;

  // The loaded template's pixels, for reports that show it; false when none is loaded
  // (or the matcher cannot give them).
  virtual bool CopyTemplate(Image& /*out*/) const { return false; }

 protected:
  ImageMatcher() = default;
  ImageMatcher(const ImageMatcher&) = delete;
  ImageMatcher& operator=(const ImageMatcher&) = delete;
};

}  // namespace desktop
