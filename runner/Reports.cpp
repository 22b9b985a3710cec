#include "Reports.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "HtmlReport.h"
#include "OutputFile.h"

namespace runner {
namespace {

bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
  std::string why;
  if (WriteNewFile(path, text, why)) return true;
  error += why + "\n";
  return false;
}

}  // namespace

SuiteInfo StartSuite() {
  SuiteInfo suite;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  suite.timestamp = text;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) suite.hostname = host;
  return suite;
}

bool MakeFolders(const std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec || !std::filesystem::is_directory(path)) {
    error = "cannot make folder " + path + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

bool WriteReports(const std::string& junitFile, const std::string& reportDir,
                  const std::vector<ScriptOutcome>& outcomes, const SuiteInfo& suite, std::string& error) {
  bool ok = true;
  if (!junitFile.empty()) ok = WriteFile(junitFile, JunitXml(outcomes, suite), error) && ok;
  if (!reportDir.empty()) ok = WriteFile(reportDir + "/index.html", HtmlReport(outcomes, suite), error) && ok;
  return ok;
}

}  // namespace runner
