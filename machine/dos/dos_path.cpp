/*
 * Turns DOS path text into a drive letter, name elements and an optional search pattern, then into
 * a path from the root. Nothing here reads a disk or keeps state: ParseDosPath judges the text
 * alone, and its result goes to ResolveDosPath with the current directory of the parsed drive.
 * JoinDosPath and DosPathLength measure or print that resolved path, so a caller can apply the
 * length limits after ".." has been worked out.
 */
#include "machine/dos/dos_path.h"

#include <algorithm>

#include "machine/media/dos_name.h"
#include "machine/text.h"

namespace machine {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDotName(std::string_view e) { return e == "." || e == ".."; }

// DOS takes "NAME." as "NAME".
std::string_view DropEmptyExtension(std::string_view e) {
  // The search for a character other than a dot keeps "." and ".." whole. One dot goes at most.
  if (e.size() > 1 && e.back() == '.' && e.find_first_not_of('.') != std::string_view::npos)
    e.remove_suffix(1);
  return e;
}

bool IsValidPattern(std::string_view e) {
  // Wildcards become a plain letter so that the ordinary name check applies: "*.TX?" is tested as
  // "A.TXA".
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
  // A lone "\" was already taken as the root above, so it does not count as trailing.
  if (!text.empty() && IsSeparator(text.back())) {
    out->trailingSeparator = true;
    text.remove_suffix(1);
  }

  if (out->trailingSeparator && text.empty() && out->absolute) return DosError::kPathNotFound;

  // The elements as they come; the last is known when the text ends.
  out->elements.reserve(size_t(std::count_if(text.begin(), text.end(), IsSeparator)) + 1);
  while (!text.empty()) {
    size_t cut = 0;
    while (cut < text.size() && !IsSeparator(text[cut])) ++cut;
    if (cut == 0) return DosError::kPathNotFound;  // an empty element: "A\\B"
    std::string_view part = text.substr(0, cut);
    bool last = cut == text.size();
    if (last) {
      text = {};
    } else {
      text.remove_prefix(cut + 1);
      // Reached when the text ended in two separators: "A\\" lost one above and still has one
      // after "A".
      if (text.empty()) return DosError::kPathNotFound;
    }
    // A last "." or ".." stays an element even in pattern mode, which leaves pattern empty.
    bool patternLast =
        last && mode == PathMode::kPattern && !out->trailingSeparator && !IsDotName(part);
    std::string_view e = DropEmptyExtension(part);
    if (patternLast) {
      if (!IsValidPattern(e)) return DosError::kFileNotFound;
      out->pattern = UpperPattern(e);
    } else if (IsDotName(e)) {
      out->elements.emplace_back(e);
    } else if (IsValidDosName(e)) {
      std::string& name = out->elements.emplace_back(e);
      for (char& c : name) c = AsciiUpper(c);
    } else {
      // A last element with a separator after it counts as a directory.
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
  // Starts with the 3 characters of "X:\"; separators number one fewer than elements, so DIR and
  // SUB give 3 + 6 + 1 = 10.
  size_t n = 3;
  for (const std::string& e : path) n += e.size();
  return path.empty() ? n : n + path.size() - 1;
}

bool MatchesFcbName(std::string_view pattern, std::string_view fcb11) {
  return MatchesFcbPattern(ToFcbName(pattern), fcb11);
}

}  // namespace machine
