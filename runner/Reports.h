// Writing the run's files: the JUnit XML and the HTML report with its pictures.
#pragma once

#include <string>
#include <vector>

#include "Junit.h"
#include "Outcome.h"
#include "desktop/Image.h"

namespace runner {

// The suite's facts at the start of a run: time stamp and host.
SuiteInfo StartSuite();

// Creates the folder and its parents; false with an error when it cannot.
bool MakeFolders(const std::string& path, std::string& error);

// Writes the JUnit file and the report page that are asked for (empty: not asked).
// False with an error line per file that could not be written.
bool WriteReports(const std::string& junitFile, const std::string& reportDir,
                  const std::vector<ScriptOutcome>& outcomes, const SuiteInfo& suite, std::string& error);

}  // namespace runner
