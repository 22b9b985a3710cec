#include "Outcome.h"

#include <charconv>
#include <cstdio>
#include <map>

namespace runner {
namespace {

void Field(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += value;
  out += '\n';
}
void Field(std::string& out, const char* key, long long value) { Field(out, key, std::to_string(value)); }
void Field(std::string& out, const char* key, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  Field(out, key, std::string(text));
}

template <typename T>
bool Number(const std::map<std::string, std::string>& fields, const char* key, T& out) {
  const auto it = fields.find(key);
  if (it == fields.end()) return false;
  if constexpr (std::is_same_v<T, double>) {
    char* end = nullptr;
    out = std::strtod(it->second.c_str(), &end);
    return end && *end == '\0';
  } else {
    const auto [ptr, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), out);
    return ec == std::errc() && ptr == it->second.data() + it->second.size();
  }
}

std::string Text(const std::map<std::string, std::string>& fields, const char* key) {
  const auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

bool Build(const std::map<std::string, std::string>& f, ScriptOutcome& o) {
  int status = 0;
  if (!Number(f, "status", status) || status < 0 || status > static_cast<int>(Status::Skipped)) return false;
  o.status = static_cast<Status>(status);
  o.label = Text(f, "label");
  o.block = Text(f, "block");
  o.error = Text(f, "error");
  o.screenshot = Text(f, "screenshot");
  if (!Number(f, "seconds", o.seconds) || !Number(f, "screen-width", o.screenWidth) ||
      !Number(f, "screen-height", o.screenHeight))
    return false;
  if (!f.count("image")) return true;
  ImageEvidence e;
  int hit = 0;
  e.templatePath = Text(f, "image");
  e.templatePng = Text(f, "image-template");
  e.candidatePng = Text(f, "image-candidate");
  const bool ok = Number(f, "area-left", e.areaLeft) && Number(f, "area-top", e.areaTop) &&
                  Number(f, "area-right", e.areaRight) && Number(f, "area-bottom", e.areaBottom) &&
                  Number(f, "left", e.left) && Number(f, "top", e.top) && Number(f, "width", e.width) &&
                  Number(f, "height", e.height) && Number(f, "score", e.score) && Number(f, "threshold", e.threshold) &&
                  Number(f, "hit", hit);
  e.hit = hit != 0;
  o.image = e;
  return ok;
}

}  // namespace

const char* StatusWord(Status status) {
  switch (status) {
    case Status::Passed:
      return "ok";
    case Status::Failed:
      return "FAILED";
    case Status::Stopped:
      return "stopped";
    case Status::NotLoaded:
      return "not loaded";
    case Status::Skipped:
      break;
  }
  return "skipped";
}

std::string EncodeOutcome(const ScriptOutcome& o) {
  std::string out;
  Field(out, "label", o.label);
  Field(out, "status", static_cast<long long>(o.status));
  Field(out, "seconds", o.seconds);
  Field(out, "block", o.block);
  Field(out, "error", o.error);
  Field(out, "screenshot", o.screenshot);
  Field(out, "screen-width", static_cast<long long>(o.screenWidth));
  Field(out, "screen-height", static_cast<long long>(o.screenHeight));
  if (o.image) {
    const ImageEvidence& e = *o.image;
    Field(out, "image", e.templatePath);
    Field(out, "image-template", e.templatePng);
    Field(out, "image-candidate", e.candidatePng);
    for (const auto& [key, v] : {std::pair{"area-left", e.areaLeft},
                                 {"area-top", e.areaTop},
                                 {"area-right", e.areaRight},
                                 {"area-bottom", e.areaBottom},
                                 {"left", e.left},
                                 {"top", e.top},
                                 {"width", e.width},
                                 {"height", e.height},
                                 {"hit", e.hit ? 1 : 0}})
      Field(out, key, static_cast<long long>(v));
    Field(out, "score", e.score);
    Field(out, "threshold", e.threshold);
  }
  out += "end\n";
  return out;
}

bool DecodeOutcomes(const std::string& text, std::vector<ScriptOutcome>& out) {
  std::size_t pos = 0;
  std::map<std::string, std::string> fields;
  while (pos < text.size()) {
    const std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) return false;
    const std::string head = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (head == "end") {
      ScriptOutcome o;
      if (!Build(fields, o)) return false;
      out.push_back(std::move(o));
      fields.clear();
      continue;
    }
    const std::size_t space = head.find(' ');
    std::size_t length = 0;
    if (space == std::string::npos) return false;
    const auto [ptr, ec] = std::from_chars(head.data() + space + 1, head.data() + head.size(), length);
    if (ec != std::errc() || ptr != head.data() + head.size() || length > text.size() - pos) return false;
    if (pos + length >= text.size() || text[pos + length] != '\n') return false;
    fields[head.substr(0, space)] = text.substr(pos, length);
    pos += length + 1;
  }
  return fields.empty();
}

}  // namespace runner
