// The template matcher: the matcher core with the platform's float correlation as its
// filter (PlatformCorrelation.h).
#include "desktop/TemplateMatcher.h"

#include <exception>

#include "PlatformCorrelation.h"
#include "core/TemplateFile.h"
#include "core/TemplateSearch.h"

namespace desktop {

struct TemplateMatcher::Impl {
  Image templ;
  std::unique_ptr<match::CorrelationProvider> correlation = MakePlatformCorrelation();
  match::TemplateSearch search{*correlation};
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
