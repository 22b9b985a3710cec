// The template matcher of the Windows build: the matcher core with Eigen's FFT as its
// float correlation (OpenCV is not built for the cross compiler).
#include "desktop/TemplateMatcher.h"

#include <exception>

#include "EigenCorrelation.h"
#include "core/TemplateFile.h"
#include "core/TemplateSearch.h"

namespace desktop {

// The process tuning of the Linux build is about glibc's heap and OpenCV's threads;
// neither is here.
void TuneProcessForSearches() {}

struct TemplateMatcher::Impl {
  Image templ;
  match::EigenCorrelation correlation;
  match::TemplateSearch search{correlation};
};

TemplateMatcher::TemplateMatcher() : impl_(std::make_unique<Impl>()) {}

TemplateMatcher::~TemplateMatcher() = default;

bool TemplateMatcher::LoadTemplate(const std::string& path) { return match::ReadTemplateFile(path, impl_->templ); }

int TemplateMatcher::TemplateWidth() const { return impl_->templ.width; }

int TemplateMatcher::TemplateHeight() const { return impl_->templ.height; }

bool TemplateMatcher::CopyTemplate(Image& out) const {
  if (impl_->templ.width <= 0 || impl_->templ.height <= 0) return false;
  out = impl_->templ;
  return true;
}

bool TemplateMatcher::Match(const Image& screen, MatchResult& out) {
  if (screen.pixels.size() < static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height) * 3)
    return false;
  try {
    match::Placement best;
    if (!impl_->search.Find(match::ImageView::Of(screen), match::ImageView::Of(impl_->templ), best)) return false;
    out.x = best.x;
    out.y = best.y;
    out.exact = best.score;
    out.score = best.score.Value();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace desktop
