#include "machine/frontend/status_line.h"

#include <sys/stat.h>

#include <span>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/text.h"

namespace machine {
namespace {

constexpr char kEllipsis[] = "\u2026";
// The machine's keys, named as fully as the line has room for; while a disk
// is asked for, the key that brings the next disks stays.
constexpr const char* kKeyHelp[] = {"F12/Ctrl-]: disks  Ctrl-F4/Ctrl-\\: next disks",
                                    "F12/Ctrl-]: disks", "F12: disks"};
constexpr const char* kWantedKeyHelp[] = {"F12/Ctrl-]: disks  Ctrl-F4/Ctrl-\\: next disks",
                                          "F12: disks  Ctrl-F4/Ctrl-\\: next disks",
                                          "F12: disks  Ctrl-F4/Ctrl-\\: next"};

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The first n characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& s, size_t n) {
  size_t i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == 0) break;
      --n;
    }
  }
  return s.substr(0, i);
}

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string ShownHostName(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u < 0x7F)
      out += char(u);
    else if ((u & 0xC0) != 0x80)
      out += '?';
  }
  return out;
}

std::string Cp437Text(const std::string& bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8(&out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string ShownLabel(Medium& medium) {
  std::string label;
  bool present = false;
  if (!medium.GetLabel(&label, &present).ok() || !present) return {};
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return Cp437Text(label);
}

namespace {

std::string DriveText(const DriveStatus& d, bool shortNames) {
  std::string s(1, d.letter);
  s += ": ";
  if (d.fixed)
    return s + (shortNames ? kEllipsis + std::string("/") + HostBaseName(d.name) : d.name);
  if (d.empty) return s + "(empty)";
  return s + d.name + " " + std::to_string(d.position) + "/" + std::to_string(d.boxSize);
}

std::string LeftPart(const MachineStatus& status, bool shortNames, bool bytes) {
  std::string s;
  auto add = [&s](const std::string& part) {
    if (!s.empty()) s += "  ";
    s += part;
  };
  for (const DriveStatus& d : status.drives) add(DriveText(d, shortNames));
  if (!status.wantedDisk.empty()) add("wants: " + status.wantedDisk);
  if (bytes && status.bytesCopied > 0) add("copied " + Grouped(status.bytesCopied));
  return s;
}

// The left part of the line from the fullest form to the shortest. While a
// disk is asked for nothing is copied, so the bytes go first.
std::vector<std::string> LeftParts(const MachineStatus& status) {
  const MissingLabel& m = status.missingLabel;
  if (m.drive) {
    std::vector<std::string> parts;
    for (const std::string& path : {m.path, HostBaseName(m.path), std::string("DIR")}) {
      parts.push_back(std::string(1, m.drive) + ": no volume label: -" + m.boxOption + " " + path +
                      ",label=" + m.label);
    }
    return parts;
  }
  if (status.wantedDisk.empty())
    return {LeftPart(status, false, true), LeftPart(status, true, true)};
  return {LeftPart(status, false, true), LeftPart(status, false, false),
          LeftPart(status, true, false)};
}

}  // namespace

// The medium in the drive a label is asked for, when it is a directory
// without a label of its own.
MissingLabel FindMissingLabel(Machine& machine) {
  const DiskRequest& wanted = machine.wantedDisk;
  std::string label = wanted.label;
  while (!label.empty() && label.back() == ' ') label.pop_back();
  // A request without a label matches no disk; no label given helps it.
  if (wanted.kind != DiskWant::kLabel || label.empty()) return {};
  const FloppyDrive* f = machine.drives.Floppy(wanted.drive);
  if (!f || f->inDrive < 0 || f->inDrive >= int(f->box.size())) return {};
  const BoxMedium& m = f->box[size_t(f->inDrive)];
  struct stat st {};
  if (m.mediumArg.label || !ShownLabel(*m.medium).empty() ||
      ::stat(m.mediumArg.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return {};
  MissingLabel missing;
  missing.drive = wanted.drive;
  missing.boxOption = f == machine.drives.Floppy('A') ? 'A' : 'B';
  // As the command line takes it: a comma in the path is doubled.
  for (char c : ShownHostName(m.mediumArg.path))
    missing.path += c == ',' ? ",," : std::string(1, c);
  missing.label = Cp437Text(label);
  return missing;
}

std::string DriveStatusText(const DriveStatus& drive) { return DriveText(drive, false); }

std::string StatusLineText(const MachineStatus& status, int width) {
  size_t w = width > 0 ? size_t(width) : 0;
  std::vector<std::string> lefts = LeftParts(status);
  bool wanted = !status.wantedDisk.empty() || status.missingLabel.drive;
  std::span<const char* const> helps = wanted ? std::span(kWantedKeyHelp) : std::span(kKeyHelp);
  // The fullest left part, with the fullest key help it leaves room for;
  // when none fits, the shortest of both, the left part cut.
  std::string left = lefts.back(), keys = helps.back();
  bool fits = false;
  for (size_t i = 0; i < lefts.size() && !fits; ++i) {
    for (const char* help : helps) {
      if (Utf8Length(lefts[i]) + 2 + Utf8Length(help) > w) continue;
      left = lefts[i];
      keys = help;
      fits = true;
      break;
    }
  }
  size_t right = Utf8Length(keys);
  size_t budget = w > right + 2 ? w - right - 2 : 0;
  if (Utf8Length(left) > budget)
    left = budget > 0 ? Utf8Prefix(left, budget - 1) + kEllipsis : std::string();
  size_t used = Utf8Length(left);
  std::string line = left;
  if (w >= right) {
    line += std::string(w - right > used ? w - right - used : 0, ' ');
    line += keys;
  }
  return Utf8Prefix(line, w);
}

MachineStatus GatherStatus(Machine& machine) {
  MachineStatus status;
  for (char letter : machine.drives.FloppyLetters()) {
    const FloppyDrive* f = machine.drives.Floppy(letter);
    DriveStatus d;
    d.letter = letter;
    d.boxSize = f ? int(f->box.size()) : 0;
    if (!f || f->inDrive < 0 || f->inDrive >= d.boxSize) {
      d.empty = true;
    } else {
      d.position = f->inDrive + 1;
      const BoxMedium& m = f->box[size_t(f->inDrive)];
      d.name = ShownLabel(*m.medium);
      if (d.name.empty()) d.name = ShownHostName(HostBaseName(m.mediumArg.path));
    }
    status.drives.push_back(d);
  }
  for (const FixedDriveArg& fixed : machine.config.fixed) {
    DriveStatus d;
    d.letter = fixed.letter;
    d.fixed = true;
    d.name = ShownHostName(fixed.dir);
    status.drives.push_back(d);
  }
  status.wantedDisk = ShownWantedDisk(machine);
  status.bytesCopied = machine.dos.BytesWritten();
  status.missingLabel = FindMissingLabel(machine);
  return status;
}

std::string ShownWantedDisk(const Machine& machine) {
  return Cp437Text(WantedDiskText(machine.wantedDisk));
}

}  // namespace machine
