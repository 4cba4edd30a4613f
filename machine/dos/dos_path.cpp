#include "machine/dos/dos_path.h"

#include "machine/media/dos_name.h"
#include "machine/text.h"

namespace machine {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDotName(std::string_view e) { return e == "." || e == ".."; }

// DOS takes "NAME." as "NAME".
std::string_view DropEmptyExtension(std::string_view e) {
  if (e.size() > 1 && e.back() == '.' && e.find_first_not_of('.') != std::string_view::npos)
    e.remove_suffix(1);
  return e;
}

bool IsValidPattern(std::string_view e) {
  std::string probe(e);
  for (char& c : probe)
    if (c == '*' || c == '?') c = 'A';
  return IsValidDosName(probe);
}

std::string UpperPattern(std::string_view e) {
  std::string s(e);
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

}  // namespace

DosError ParseDosPath(std::string_view text, char currentDrive, PathMode mode, ParsedPath* out) {
  *out = ParsedPath{};
  if (text.size() > kMaxPathText) return DosError::kPathNotFound;
  out->drive = currentDrive;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = AsciiUpper(text[0]);
    if (letter < 'A' || letter > 'Z') return DosError::kInvalidDrive;
    out->drive = letter;
    text.remove_prefix(2);
  }
  if (!text.empty() && IsSeparator(text.front())) {
    out->absolute = true;
    text.remove_prefix(1);
  }
  if (!text.empty() && IsSeparator(text.back())) {
    out->trailingSeparator = true;
    text.remove_suffix(1);
  }

  // Every element takes a character and a separator, so the text bounds their number.
  std::string_view parts[kMaxPathText / 2 + 1];
  size_t count = 0;
  while (!text.empty()) {
    size_t cut = 0;
    while (cut < text.size() && !IsSeparator(text[cut])) ++cut;
    if (cut == 0) return DosError::kPathNotFound;  // an empty element: "A\\B"
    parts[count++] = text.substr(0, cut);
    if (cut == text.size()) break;
    text.remove_prefix(cut + 1);
    if (text.empty()) return DosError::kPathNotFound;
  }
  if (out->trailingSeparator && count == 0 && out->absolute) return DosError::kPathNotFound;

  bool patternLast = mode == PathMode::kPattern && !out->trailingSeparator && count > 0 &&
                     !IsDotName(parts[count - 1]);
  out->elements.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    bool last = i + 1 == count;
    std::string_view e = DropEmptyExtension(parts[i]);
    if (last && patternLast) {
      if (!IsValidPattern(e)) return DosError::kFileNotFound;
      out->pattern = UpperPattern(e);
    } else if (IsDotName(e)) {
      out->elements.emplace_back(e);
    } else if (IsValidDosName(e)) {
      out->elements.push_back(ToDosName(e));
    } else {
      return last && !out->trailingSeparator ? DosError::kFileNotFound : DosError::kPathNotFound;
    }
  }
  return DosError::kNone;
}

DosPath ResolveDosPath(const DosPath& cwd, const ParsedPath& parsed) {
  DosPath path;
  path.reserve((parsed.absolute ? 0 : cwd.size()) + parsed.elements.size());
  if (!parsed.absolute) path = cwd;
  for (const std::string& e : parsed.elements) {
    if (e == ".") continue;
    if (e == "..") {
      if (!path.empty()) path.pop_back();
      continue;
    }
    path.push_back(e);
  }
  return path;
}

std::string JoinDosPath(const DosPath& path) {
  std::string s;
  for (const std::string& e : path) {
    if (!s.empty()) s += '\\';
    s += e;
  }
  return s;
}

size_t DosPathLength(const DosPath& path) {
  size_t n = 3;
  for (const std::string& e : path) n += e.size();
  return path.empty() ? n : n + path.size() - 1;
}

bool MatchesFcbName(std::string_view pattern, std::string_view fcb11) {
  return MatchesFcbPattern(ToFcbName(pattern), fcb11);
}

}  // namespace machine
