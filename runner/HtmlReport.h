// The HTML report: one self-contained page (no scripts, no network) beside the
// pictures it shows.
#pragma once

#include <string>
#include <vector>

#include "Junit.h"
#include "Outcome.h"

namespace runner {

// The page: a summary, a table of the scripts, and per script its status, time, error,
// pictures (screen with the best candidate marked, template beside the candidate) and
// log block. Failed and stopped scripts come open, the others folded.
std::string HtmlReport(const std::vector<ScriptOutcome>& outcomes, const SuiteInfo& suite);

}  // namespace runner
