#include "Outcome.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <variant>

namespace runner {
namespace {

// Every status with its word, in the order the summaries list them. The word is also
// what the records carry.
struct StatusName {
  Status status;
  const char* word;
};
constexpr StatusName kStatusNames[] = {
    {Status::Passed, "ok"},       {Status::Failed, "FAILED"},
    {Status::Stopped, "stopped"}, {Status::NotLoaded, "not loaded"},
    {Status::Skipped, "skipped"},
};

// A field of the record: its key and the member it holds. The encoder and the decoder
// both walk these tables, so a new field is one row.
template <typename Owner>
struct FieldRow {
  const char* key;
  std::variant<std::string Owner::*, int Owner::*, double Owner::*, bool Owner::*, Status Owner::*> member;
};

constexpr FieldRow<ScriptOutcome> kOutcomeFields[] = {
    {"label", &ScriptOutcome::label},
    {"status", &ScriptOutcome::status},
    {"seconds", &ScriptOutcome::seconds},
    {"block", &ScriptOutcome::block},
    {"error", &ScriptOutcome::error},
    {"screenshot", &ScriptOutcome::screenshot},
    {"screen-width", &ScriptOutcome::screenWidth},
    {"screen-height", &ScriptOutcome::screenHeight},
};

// Written only for an outcome with image evidence; its first key marks that.
constexpr FieldRow<ImageEvidence> kImageFields[] = {
    {"image", &ImageEvidence::templatePath},
    {"image-template", &ImageEvidence::templatePng},
    {"image-candidate", &ImageEvidence::candidatePng},
    {"area-left", &ImageEvidence::areaLeft},
    {"area-top", &ImageEvidence::areaTop},
    {"area-right", &ImageEvidence::areaRight},
    {"area-bottom", &ImageEvidence::areaBottom},
    {"left", &ImageEvidence::left},
    {"top", &ImageEvidence::top},
    {"width", &ImageEvidence::width},
    {"height", &ImageEvidence::height},
    {"hit", &ImageEvidence::hit},
    {"score", &ImageEvidence::score},
    {"threshold", &ImageEvidence::threshold},
};

std::string Format(const std::string& value) { return value; }
std::string Format(int value) { return std::to_string(value); }
std::string Format(bool value) { return value ? "1" : "0"; }
std::string Format(Status value) { return StatusWord(value); }
std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

bool Parse(const std::string& text, std::string& out) {
  out = text;
  return true;
}
bool Parse(const std::string& text, int& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}
bool Parse(const std::string& text, bool& out) {
  if (text != "0" && text != "1") return false;
  out = text == "1";
  return true;
}
bool Parse(const std::string& text, Status& out) {
  for (const StatusName& s : kStatusNames) {
    if (text == s.word) {
      out = s.status;
      return true;
    }
  }
  return false;
}
bool Parse(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

template <typename Owner, std::size_t N>
void EncodeFields(std::string& out, const FieldRow<Owner> (&rows)[N], const Owner& owner) {
  for (const FieldRow<Owner>& row : rows) {
    const std::string value = std::visit([&](auto member) { return Format(owner.*member); }, row.member);
    out += row.key;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
  }
}

template <typename Owner, std::size_t N>
bool DecodeFields(const std::map<std::string, std::string>& fields, const FieldRow<Owner> (&rows)[N], Owner& owner) {
  for (const FieldRow<Owner>& row : rows) {
    const auto it = fields.find(row.key);
    if (it == fields.end()) return false;
    if (!std::visit([&](auto member) { return Parse(it->second, owner.*member); }, row.member)) return false;
  }
  return true;
}

bool Build(const std::map<std::string, std::string>& fields, ScriptOutcome& o) {
  if (!DecodeFields(fields, kOutcomeFields, o)) return false;
  if (!fields.count(kImageFields[0].key)) return true;
  ImageEvidence e;
  if (!DecodeFields(fields, kImageFields, e)) return false;
  o.image = e;
  return true;
}

}  // namespace

const char* StatusWord(Status status) {
  for (const StatusName& s : kStatusNames)
    if (s.status == status) return s.word;
  return "?";
}

std::vector<StatusCount> CountByStatus(const std::vector<ScriptOutcome>& outcomes) {
  std::vector<StatusCount> counts;
  for (const StatusName& s : kStatusNames) counts.push_back({s.status, 0});
  for (const ScriptOutcome& o : outcomes)
    for (StatusCount& c : counts) c.count += c.status == o.status;
  return counts;
}

std::string EncodeOutcome(const ScriptOutcome& o) {
  std::string out;
  EncodeFields(out, kOutcomeFields, o);
  if (o.image) EncodeFields(out, kImageFields, *o.image);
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
