#include "Reports.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "HtmlReport.h"

namespace runner {
namespace {

bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
  // Written aside and renamed, so that a reader never sees half a file.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error += "cannot write " + path + "\n";
      std::filesystem::remove(temporary);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error += "cannot write " + path + ": " + ec.message() + "\n";
    return false;
  }
  return true;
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

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace runner
