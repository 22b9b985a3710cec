// Finds a template bitmap inside a captured picture by normalised cross-correlation,
// with OpenCV (the desktop_matcher target). Keeps its work memory between searches so
// that repeated searches stay fast; the template and the picture are still read anew
// for every search.
#pragma once

#include <memory>
#include <string>

#include "desktop/ImageMatcher.h"

namespace desktop {

class TemplateMatcher final : public ImageMatcher {
 public:
  TemplateMatcher();
  ~TemplateMatcher() override;

  // Grey-scale and 4-channel files are turned into 3 channels.
  bool LoadTemplate(const std::string& path) override;
  int TemplateWidth() const override;
  int TemplateHeight() const override;
  bool Match(const Image& screen, MatchResult& out) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
