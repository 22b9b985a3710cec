// The JUnit XML file that GitLab, Jenkins and GitHub read: one testsuite, one testcase
// per script.
#pragma once

#include <string>
#include <vector>

#include "Outcome.h"

namespace runner {

struct SuiteInfo {
  std::string name = "tovamo-run";
  double seconds = 0.0;
  std::string timestamp;  // ISO 8601, UTC, no zone suffix: 2026-12-16T05:55:00
  std::string hostname;
  // --before commands that ended with a failure before the scripts did (UTF-8, a line
  // each).
  std::vector<std::string> beforeFailures;
};

// Failed scripts are failures; stopped and unloadable ones errors; scripts that did
// not run after a failure skipped. The log block goes to system-out. Each --before failure
// is one more testcase, "--before", with an error, so that a CI server shows it.
std::string JunitXml(const std::vector<ScriptOutcome>& outcomes, const SuiteInfo& suite);

// What the failure element says about a failed image check (UTF-8, one line).
std::string DescribeEvidence(const ImageEvidence& evidence);

}  // namespace runner
