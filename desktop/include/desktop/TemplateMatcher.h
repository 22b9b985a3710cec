// Finds a template bitmap inside a captured picture by normalised cross-correlation,
// with an exact answer (the matcher core) and OpenCV's correlation as its float filter,
// loaded from the module tovamo-correlation.so beside the program when first needed
// (the desktop_matcher target). Keeps its work memory between searches so that
// repeated searches stay fast; the template and the picture are still read anew for
// every search.
#pragma once

#include <memory>
#include <string>

#include "desktop/ImageMatcher.h"

namespace desktop {

class TemplateMatcher final : public ImageMatcher {
 public:
  TemplateMatcher();
  ~TemplateMatcher() override;

  // Grey-scale, palette and 4-channel files are turned into 3 channels.
  bool LoadTemplate(const std::string& path) override;
  int TemplateWidth() const override;
  int TemplateHeight() const override;
  bool Match(const Image& screen, MatchResult& out) override;
  bool CopyTemplate(Image& out) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Process-wide settings that make the searches of a program fast: the heap keeps what
// it frees and is backed by huge pages. For a program's main, once, before its first search; libraries
// never call it, so a program that does not search keeps its default heap.
void TuneProcessForSearches();

}  // namespace desktop
