/*
 * Lists what can be done with a floppy drive and carries out what was chosen, working on the
 * drive's box of media and on inDrive, the index of the medium now in the drive. A medium already
 * in the box goes in through Insert. A new one is first added with OpenIntoBox, and the index that
 * returns is then stored in inDrive. The changes are logged as the user's, and a failed choice
 * returns before anything is logged.
 */
#include "machine/frontend/disk_menu.h"

#include <sys/stat.h>

#include <cstdlib>

#include "machine/frontend/status_line.h"
#include "machine/media/floppy_format.h"
#include "machine/media/open_medium.h"
#include "machine/media/source_image.h"
#include "machine/report/run_log.h"
#include "machine/report/sha256.h"
#include "machine/text.h"

namespace machine {
namespace {

// The host directory holding a medium; a directory medium named with a
// trailing slash is still the directory's own entry, not its contents.
std::string DirectoryOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "/a/b/" has become "/a/b" by now and gives "/a". A bare name gives ".", and "/b" gives "/",
  // where cutting at 0 would leave an empty string.
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// lstat looks at a link itself, so a link whose target is gone still counts as taken.
bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The first newdiskN.img that does not exist yet in dir.
std::string FreeImagePath(const std::string& dir) {
  for (int n = 1;; ++n) {
    // dir must not be empty, since back() reads its last character; DirectoryOf never returns an
    // empty string.
    std::string path =
        dir + (dir.back() == '/' ? "" : "/") + "newdisk" + std::to_string(n) + ".img";
    if (!PathExists(path)) return path;
  }
}

}  // namespace

std::vector<DiskMenuItem> DiskMenuItems(const DriveTable& drives, char letter) {
  std::vector<DiskMenuItem> items;
  const FloppyDrive* f = drives.Floppy(letter);
  if (!f) return items;
  for (size_t i = 0; i < f->box.size(); ++i) {
    DiskMenuItem item;
    item.index = int(i);
    // An empty drive has a negative inDrive, so no line is current.
    item.current = f->inDrive == int(i);
    // Shown numbers count from 1 while index counts from 0: index 0 reads "1 NAME [LABEL]".
    item.text = std::to_string(i + 1) + " " + ShownHostName(HostBaseName(f->box[i].mediumArg.path));
    std::string label = ShownLabel(*f->box[i].medium);
    if (!label.empty()) item.text += " [" + label + "]";
    items.push_back(item);
  }
  DiskMenuItem fresh;
  fresh.kind = DiskMenuItem::Kind::kNewDisk;
  fresh.text = "new formatted disk";
  items.push_back(fresh);
  DiskMenuItem eject;
  eject.kind = DiskMenuItem::Kind::kEject;
  eject.text = "eject";
  items.push_back(eject);
  return items;
}

std::string NewDiskFormat(const DriveTable& drives, char letter) {
  const FloppyDrive* f = drives.Floppy(letter);
  // The first medium's format counts only when it is a known floppy format; an empty box or an
  // unknown name falls through to the default.
  if (f && !f->box.empty() && FindFloppyFormat(f->box.front().mediumArg.format))
    return f->box.front().mediumArg.format;
  return std::string(DefaultFloppyFormat().name);
}

bool ApplyDiskMenuItem(DriveTable& drives, char letter, const DiskMenuItem& item,
                       std::string* error) {
  FloppyDrive* f = drives.Floppy(letter);
  if (!f) {
    *error = std::string("drive ") + letter + ": is not a floppy drive";
    return false;
  }
  switch (item.kind) {
    case DiskMenuItem::Kind::kInsert:
      if (drives.Insert(letter, item.index)) {
        drives.Log()->DiskChanged(letter, DiskHow::kUser);
        return true;
      }
      *error = "no such medium in the box";
      return false;
    case DiskMenuItem::Kind::kEject:
      drives.Eject(letter);
      drives.Log()->DiskChanged(letter, DiskHow::kUser);
      return true;
    case DiskMenuItem::Kind::kNewDisk:
      break;
  }
  MediumArg mediumArg;
  mediumArg.format = item.format.empty() ? NewDiskFormat(drives, letter) : item.format;
  mediumArg.formatGiven = true;
  // Checked before a path is picked or OpenIntoBox is called, so an unknown format leaves the box
  // and the drive as they were.
  if (!FindFloppyFormat(mediumArg.format)) {
    *error = "no floppy format " + mediumArg.format;
    return false;
  }
  // With "/d/a.img" first in the box and "/d/newdisk1.img" already there, the new disk becomes
  // "/d/newdisk2.img". An empty box means the current directory.
  std::string dir = f->box.empty() ? "." : DirectoryOf(f->box.front().mediumArg.path);
  mediumArg.create = true;
  mediumArg.path = FreeImagePath(dir);
  int index = drives.OpenIntoBox(letter, mediumArg, error);
  // A negative index means failure; inDrive is not touched, so the drive keeps its medium.
  if (index < 0) return false;
  f->inDrive = index;
  drives.Log()->MediumMade(mediumArg.path);
  drives.Log()->DiskChanged(letter, DiskHow::kUser);
  return true;
}

bool InsertPathMedium(DriveTable& drives, char letter, const std::string& typed,
                      std::string* error) {
  FloppyDrive* f = drives.Floppy(letter);
  if (!f) {
    *error = std::string("drive ") + letter + ": is not a floppy drive";
    return false;
  }
  std::string path = typed;
  const char* home = std::getenv("HOME");
  // substr(1) keeps the slash: "~/x.img" with HOME "/home/u" gives "/home/u/x.img". Without HOME
  // the path stays as typed.
  if (path.rfind("~/", 0) == 0 && home && *home) path = home + path.substr(1);
  if (path.empty()) {
    *error = "give the path of an image file or a directory";
    return false;
  }
  // Looked for before the host is asked, so a path already in the box is not added twice. Paths
  // are compared as text: "./a.img" does not match "a.img".
  for (size_t i = 0; i < f->box.size(); ++i) {
    if (f->box[i].mediumArg.path != path) continue;
    if (!drives.Insert(letter, int(i))) return false;
    drives.Log()->DiskChanged(letter, DiskHow::kUser);
    return true;
  }
  struct stat st {};
  std::string archive, member;
  // NAME.zip:MEMBER names a member of an archive, as on the command line.
  bool isMember = ::stat(path.c_str(), &st) != 0 && SplitMemberPath(path, &archive, &member) &&
                  ::stat(archive.c_str(), &st) == 0;
  if (!isMember && ::stat(path.c_str(), &st) != 0) {
    *error = ShownHostName(path) + ": no such file or directory";
    return false;
  }
  // For a member of an archive st now describes the archive, which the last stat filled in. stat
  // follows links, so a link to an image passes.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    *error = ShownHostName(path) + ": not an image file or a directory";
    return false;
  }
  MediumArg mediumArg;
  mediumArg.path = path;
  mediumArg.format = NewDiskFormat(drives, letter);
  // The report tells whether the run changed the image.
  std::string hashBefore = S_ISREG(st.st_mode) ? Sha256OfFile(path) : std::string();
  // Opened only after the hash is taken, which thus covers the image as it was before the machine
  // could write to it.
  int index = drives.OpenIntoBox(letter, mediumArg, error);
  if (index < 0) return false;
  f->inDrive = index;
  drives.Log()->MediumTyped(mediumArg.path, std::move(hashBefore));
  drives.Log()->DiskChanged(letter, DiskHow::kUser);
  return true;
}

void CycleMedia(DriveTable& drives) {
  for (char letter : drives.FloppyLetters()) {
    const FloppyDrive* f = drives.Floppy(letter);
    int n = f ? int(f->box.size()) : 0;
    // Also keeps the remainder below from dividing by zero, as n is 0 for a missing drive or an
    // empty box.
    if (n < 2) continue;
    // With three media the index goes 0, 1, 2, 0.
    drives.Insert(letter, f->inDrive < 0 ? 0 : (f->inDrive + 1) % n);
    drives.Log()->DiskChanged(letter, DiskHow::kUser);
  }
}

}  // namespace machine
