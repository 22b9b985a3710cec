// Placeholder until the matcher lands.
#include "desktop/TemplateMatcher.h"
namespace desktop {
struct TemplateMatcher::Impl {};
TemplateMatcher::TemplateMatcher() : impl_(std::make_unique<Impl>()) {}
TemplateMatcher::~TemplateMatcher() = default;
bool TemplateMatcher::LoadTemplate(const std::string&) { return false; }
int TemplateMatcher::TemplateWidth() const { return 0; }
int TemplateMatcher::TemplateHeight() const { return 0; }
bool TemplateMatcher::Match(const Image&, MatchResult&) { return false; }
}  // namespace desktop
