#include "HtmlReport.h"

#include <cstdio>

#include "Markup.h"

namespace runner {
namespace {

const char kStyle[] = R"(
body { font-family: "Noto Sans CJK JP", "Noto Sans", sans-serif; margin: 1.5em; color: #222; background: #fafafa; }
h1 { font-size: 1.4em; margin: 0 0 .3em; }
.summary { margin: 0 0 1em; color: #444; }
table.list { border-collapse: collapse; margin-bottom: 1.5em; background: #fff; }
table.list th, table.list td { border: 1px solid #ddd; padding: .25em .7em; text-align: left; }
table.list td.time { text-align: right; font-variant-numeric: tabular-nums; }
.badge { display: inline-block; min-width: 5.5em; text-align: center; border-radius: 3px; padding: 0 .4em;
         font-weight: bold; font-size: .85em; color: #fff; }
.ok { background: #2e7d32; } .FAILED { background: #c62828; } .stopped { background: #ef6c00; }
.not-loaded { background: #6a1b9a; } .skipped { background: #757575; }
details.script { background: #fff; border: 1px solid #ddd; border-radius: 4px; margin: .6em 0; padding: .4em .8em; }
details.script > summary { cursor: pointer; font-size: 1.05em; }
details.script > summary .time { color: #666; margin-left: .6em; }
.error { color: #b71c1c; font-weight: bold; margin: .6em 0; }
pre { background: #f4f4f4; padding: .6em; overflow-x: auto; font-size: .9em; }
.evidence { display: flex; gap: 2em; align-items: flex-start; flex-wrap: wrap; margin: .6em 0; }
.evidence figure { margin: 0; }
.evidence img { image-rendering: pixelated; border: 1px solid #999; min-width: 96px; }
.verdict { font-size: 1.1em; }
.shot { position: relative; display: inline-block; max-width: 100%; }
.shot img { display: block; max-width: 100%; border: 1px solid #999; }
.shot .area { position: absolute; border: 2px dashed #1565c0; box-sizing: border-box; }
.shot .candidate { position: absolute; border: 3px solid #e53935; box-sizing: border-box; }
figure { margin: .6em 0; }
figcaption { color: #555; font-size: .9em; margin-top: .2em; }
)";

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

std::string Percent(long long part, int whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f%%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
  return text;
}

std::string BadgeClass(Status status) {
  std::string word = StatusWord(status);
  for (char& c : word)
    if (c == ' ') c = '-';
  return word;
}

// A box over the screenshot, in percent so that it follows the picture's scaling.
std::string Box(const char* cls, long long left, long long top, long long right, long long bottom, int width,
                int height) {
  left = std::max(0LL, left);
  top = std::max(0LL, top);
  right = std::min<long long>(right, width);
  bottom = std::min<long long>(bottom, height);
  if (right <= left || bottom <= top) return "";
  return std::string("<div class=\"") + cls + "\" style=\"left:" + Percent(left, width) +
         ";top:" + Percent(top, height) + ";width:" + Percent(right - left, width) +
         ";height:" + Percent(bottom - top, height) + "\"></div>";
}

std::string Evidence(const ImageEvidence& e) {
  char verdict[200];
  std::snprintf(verdict, sizeof verdict, "score %.4f &times; 100 = %.2f, threshold %g: %s", e.score, e.score * 100.0,
                e.threshold, e.hit ? "above the threshold, found" : "not above the threshold, not found");
  // Small templates are drawn larger, pixel for pixel, so that a person can compare them.
  const int scale = e.width > 0 && e.width < 96 ? (96 + e.width - 1) / e.width : 1;
  const std::string size = " width=\"" + std::to_string(e.width * scale) + "\"";
  std::string html = "<div class=\"evidence\">";
  if (!e.templatePng.empty())
    html += "<figure><img src=\"" + EscapeMarkup(e.templatePng) + "\" alt=\"template\"" + size +
            "><figcaption>template " + EscapeMarkup(e.templatePath) + " (" + std::to_string(e.width) + "&times;" +
            std::to_string(e.height) + ")</figcaption></figure>";
  if (!e.candidatePng.empty())
    html += "<figure><img src=\"" + EscapeMarkup(e.candidatePng) + "\" alt=\"best candidate\"" + size +
            "><figcaption>best candidate on the screen at (" + std::to_string(e.left) + ", " + std::to_string(e.top) +
            ")</figcaption></figure>";
  html += "<p class=\"verdict\">" + std::string(verdict) + "</p></div>\n";
  return html;
}

std::string Screenshot(const ScriptOutcome& o) {
  std::string html = "<figure><div class=\"shot\"><img src=\"" + EscapeMarkup(o.screenshot) +
                     "\" alt=\"the screen\" loading=\"lazy\">";
  if (o.image && o.screenWidth > 0 && o.screenHeight > 0) {
    const ImageEvidence& e = *o.image;
    html += Box("area", e.areaLeft, e.areaTop, e.areaRight, e.areaBottom, o.screenWidth, o.screenHeight);
    html += Box("candidate", e.left, e.top, static_cast<long long>(e.left) + e.width,
                static_cast<long long>(e.top) + e.height, o.screenWidth, o.screenHeight);
  }
  html += "</div><figcaption>the screen ";
  html += o.status == Status::Passed ? "after the script" : "when the script ended";
  if (o.image) html += "; red: the best candidate, dashed blue: the searched area";
  html += "</figcaption></figure>\n";
  return html;
}

}  // namespace

std::string HtmlReport(const std::vector<ScriptOutcome>& outcomes, const SuiteInfo& suite) {
  std::string summary = std::to_string(outcomes.size()) + " scripts";
  for (const StatusCount& c : CountByStatus(outcomes))
    if (c.count) summary += ", " + std::to_string(c.count) + " " + StatusWord(c.status);
  summary += " &middot; " + Seconds(suite.seconds) + " &middot; " + EscapeMarkup(suite.timestamp) + " UTC";
  if (!suite.hostname.empty()) summary += " &middot; " + EscapeMarkup(suite.hostname);

  std::string html = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     EscapeMarkup(suite.name) + " report</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  html += "<h1>" + EscapeMarkup(suite.name) + "</h1>\n<p class=\"summary\">" + summary + "</p>\n";
  for (const std::string& error : suite.beforeFailures) html += "<p class=\"error\">" + EscapeMarkup(error) + "</p>\n";
  html += "<table class=\"list\">\n<tr><th>#</th><th>script</th><th>status</th><th>time</th></tr>\n";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const ScriptOutcome& o = outcomes[i];
    const std::string n = std::to_string(i + 1);
    html += "<tr><td>" + n + "</td><td><a href=\"#s" + n + "\">" + EscapeMarkup(o.label) +
            "</a></td><td><span class=\"badge " + BadgeClass(o.status) + "\">" + StatusWord(o.status) +
            "</span></td><td class=\"time\">" + Seconds(o.seconds) + "</td></tr>\n";
  }
  html += "</table>\n";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const ScriptOutcome& o = outcomes[i];
    const bool open = o.status == Status::Failed || o.status == Status::Stopped || o.status == Status::NotLoaded;
    html += "<details class=\"script\" id=\"s" + std::to_string(i + 1) + "\"" + (open ? " open" : "") +
            ">\n<summary><span class=\"badge " + BadgeClass(o.status) + "\">" + StatusWord(o.status) + "</span> " +
            EscapeMarkup(o.label) + "<span class=\"time\">" + Seconds(o.seconds) + "</span></summary>\n";
    if (!o.error.empty()) html += "<p class=\"error\">" + EscapeMarkup(o.error) + "</p>\n";
    if (o.image) html += Evidence(*o.image);
    if (!o.screenshot.empty()) html += Screenshot(o);
    if (!o.block.empty()) html += "<pre>" + EscapeMarkup(o.block) + "</pre>\n";
    html += "</details>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace runner
