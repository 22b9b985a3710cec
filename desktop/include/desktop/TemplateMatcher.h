// Finds a template bitmap inside a captured picture by normalised cross-correlation.
// Keeps its work memory between searches so that repeated searches stay fast; the
// template and the picture are still read anew for every search.
#pragma once

#include <memory>
#include <string>

#include "desktop/Image.h"

namespace desktop {

struct MatchResult {
  int x = 0;             // top-left corner of the best match, in picture coordinates
  int y = 0;
  double score = 0.0;    // best normalised cross-correlation, 0.0 .. 1.0
};

class TemplateMatcher {
 public:
  TemplateMatcher();
  ~TemplateMatcher();
  TemplateMatcher(const TemplateMatcher&) = delete;
  TemplateMatcher& operator=(const TemplateMatcher&) = delete;

  // Reads the bitmap at path (a file system path); grey-scale and 4-channel files
  // are turned into 3 channels. False when it cannot be read. Never throws.
  bool LoadTemplate(const std::string& path);
  int TemplateWidth() const;
  int TemplateHeight() const;

  // Scores every position of the loaded template inside screen and reports the first
  // maximum in row order. False when no template is loaded or it does not fit inside
  // screen. Never throws.
  bool Match(const Image& screen, MatchResult& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
