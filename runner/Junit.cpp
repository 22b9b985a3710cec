#include "Junit.h"

#include <cstdio>

#include "Markup.h"

namespace runner {
namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
  return text;
}

std::string ClassName(const std::string& label) {
  const std::size_t slash = label.rfind('/');
  return slash == std::string::npos ? "tovamo-run" : label.substr(0, slash);
}

std::string CaseName(const std::string& label) {
  const std::size_t slash = label.rfind('/');
  return slash == std::string::npos ? label : label.substr(slash + 1);
}

}  // namespace

std::string DescribeEvidence(const ImageEvidence& e) {
  char text[256];
  std::snprintf(text, sizeof text, "best candidate at (%d, %d), %dx%d: score %.4f, threshold %g (score x 100 %s)",
                e.left, e.top, e.width, e.height, e.score, e.threshold,
                e.hit ? "above it: found" : "not above it: not found");
  return e.templatePath + " " + text;
}

std::string JunitXml(const std::vector<ScriptOutcome>& outcomes, const SuiteInfo& suite) {
  int failures = 0;
  int errors = static_cast<int>(suite.beforeFailures.size());
  int skipped = 0;
  for (const ScriptOutcome& o : outcomes) {
    failures += o.status == Status::Failed;
    errors += o.status == Status::Stopped || o.status == Status::NotLoaded;
    skipped += o.status == Status::Skipped;
  }
  const std::size_t tests = outcomes.size() + suite.beforeFailures.size();
  const std::string counts = " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
                             "\" time=\"" + Seconds(suite.seconds) + "\"";
  const std::string name = EscapeMarkup(suite.name);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"" + name + "\"" + counts + ">\n";
  xml += "  <testsuite name=\"" + name + "\"" + counts + " timestamp=\"" + EscapeMarkup(suite.timestamp) +
         "\" hostname=\"" + EscapeMarkup(suite.hostname.empty() ? "localhost" : suite.hostname) + "\">\n";
  for (const ScriptOutcome& o : outcomes) {
    xml += "    <testcase name=\"" + EscapeMarkup(CaseName(o.label)) + "\" classname=\"" +
           EscapeMarkup(ClassName(o.label)) + "\" time=\"" + Seconds(o.seconds) + "\">\n";
    std::string detail = o.error;
    if (o.image) detail += "\n" + DescribeEvidence(*o.image);
    switch (o.status) {
      case Status::Passed:
        break;
      case Status::Failed:
        xml += "      <failure message=\"" + EscapeMarkup(o.error) + "\" type=\"failed\">" + EscapeMarkup(detail) +
               "</failure>\n";
        break;
      case Status::Stopped:
        xml += "      <error message=\"" + EscapeMarkup(o.error) + "\" type=\"stopped\">" + EscapeMarkup(detail) +
               "</error>\n";
        break;
      case Status::NotLoaded:
        xml += "      <error message=\"" + EscapeMarkup(o.error) + "\" type=\"not-loaded\"/>\n";
        break;
      case Status::Skipped:
        xml += "      <skipped message=\"" + EscapeMarkup(o.error) + "\"/>\n";
        break;
    }
    if (!o.block.empty()) xml += "      <system-out>" + EscapeMarkup(o.block) + "</system-out>\n";
    xml += "    </testcase>\n";
  }
  for (const std::string& error : suite.beforeFailures)
    xml += "    <testcase name=\"--before\" classname=\"tovamo-run\" time=\"0.000\">\n      <error message=\"" +
           EscapeMarkup(error) + "\" type=\"before-failed\"/>\n    </testcase>\n";
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

}  // namespace runner
