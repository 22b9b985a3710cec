// The matcher before the exact search, kept as the benchmark's peer.
#pragma once

#include <memory>
#include <opencv2/core.hpp>

#include "desktop/ImageMatcher.h"

namespace bench {

class BaselineMatcher {
 public:
  BaselineMatcher();
  ~BaselineMatcher();
  BaselineMatcher(const BaselineMatcher&) = delete;
  BaselineMatcher& operator=(const BaselineMatcher&) = delete;

  // templ: 8-bit BGR.
  bool Match(const cv::Mat& templ, const desktop::Image& screen, desktop::MatchResult& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
