/*
 * Turns one medium argument into an open Medium. A create request makes the image and then opens
 * it; otherwise a stat of the host path decides between a directory medium and an image, and
 * arguments that do not fit the kind found are refused. Both public functions pass their result
 * through Joined, so a medium is part of the run before the caller sees it. Directory media also
 * get the run in their options, while the image openers are not handed it and the image creators
 * take just its clock.
 */
#include "machine/media/open_medium.h"

#include <sys/stat.h>

#include "machine/media/dir_medium.h"
#include "machine/media/fat_image.h"
#include "machine/media/hard_disk_image.h"
#include "machine/media/media_run.h"
#include "machine/media/source_image.h"

namespace machine {
namespace {

// The standard format an image's geometry is nearest to among those with its
// media byte (720K and 1.2M share F9h), or null.
const FloppyFormat* FormatOf(Medium& medium) {
  DiskGeometry g;
  // A geometry that cannot be read counts as no format, so FormatMatches refuses the image.
  if (!medium.Geometry(&g).ok()) return nullptr;
  const FloppyFormat* best = nullptr;
  // The cluster count is unsigned, so the smaller is taken from the larger; a plain difference
  // could wrap to a huge distance.
  auto distance = [&](const FloppyFormat& f) {
    return f.dataClusters > g.totalClusters ? f.dataClusters - g.totalClusters
                                            : g.totalClusters - f.dataClusters;
  };
  // Were two formats with the same media byte to have 700 and 2400 clusters, an image of 1000
  // would be 300 from the first and 1400 from the second, and the first would win. On a tie the
  // earlier in the table stays.
  for (const FloppyFormat& f : kFloppyFormats)
    if (f.mediaDescriptor == g.mediaDescriptor && (!best || distance(f) < distance(*best)))
      best = &f;
  return best;
}

// format= names the geometry of a directory or a new image; an existing image
// has its own, and a different one is refused rather than ignored.
bool FormatMatches(Medium& medium, const MediumArg& mediumArg, std::string* error) {
  const FloppyFormat* has = FormatOf(medium);
  if (has && has->name == mediumArg.format) return true;
  *error = "medium " + mediumArg.path + " is " +
           (has ? "a " + std::string(has->name) + " image" : "an image of no floppy format") +
           ", not " + mediumArg.format + " as its format= says";
  return false;
}

// The message for -C ... -Z naming neither an image file nor a directory.
std::string NotAFixedDisk(const std::string& path) {
  return "fixed disk " + path + " is neither a hard-disk image file nor a directory";
}

}  // namespace

namespace {

std::shared_ptr<Medium> Joined(std::shared_ptr<Medium> medium,
                               const std::shared_ptr<MediaRun>& run) {
  // A failed open arrives as null and passes through, its message already in *error.
  if (medium) medium->JoinRun(run);
  return medium;
}

std::shared_ptr<Medium> OpenFloppy(const MediumArg& mediumArg, const std::shared_ptr<MediaRun>& run,
                                   std::string* error) {
  // Looked up before the path is, so an unknown format name is refused even for an existing image,
  // which has its own geometry.
  const FloppyFormat* format = FindFloppyFormat(mediumArg.format);
  if (!format) {
    *error = "unknown format '" + mediumArg.format + "' for medium " + mediumArg.path;
    return nullptr;
  }
  if (mediumArg.create) {
    if (!CreateFatImage(mediumArg.path, *format, run->clock, error)) return nullptr;
    return OpenFatImage(mediumArg.path, mediumArg.readOnly, error);
  }
  struct stat st {};
  std::string archive, member;
  bool exists = ::stat(mediumArg.path.c_str(), &st) == 0;
  // Tried only when stat fails, so a real file wins over a member path spelled the same. The two
  // parts are not used further; OpenSourceImage gets the whole path.
  bool isMember = !exists && SplitMemberPath(mediumArg.path, &archive, &member);
  if (!exists && !isMember) {
    *error = "medium " + mediumArg.path + " does not exist";
    return nullptr;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    DirMediumOptions options;
    options.hostDir = mediumArg.path;
    options.format = format;
    options.label = mediumArg.label;
    options.readOnly = mediumArg.readOnly;
    options.run = run;
    return MakeDirMedium(options, error);
  }
  // Anything else (a FIFO, a device) could block the open or never end.
  if (exists && !S_ISREG(st.st_mode)) {
    *error = "medium " + mediumArg.path + " is neither an image file nor a directory";
    return nullptr;
  }
  if (mediumArg.label) {
    *error = "label= names the label of a directory medium; " + mediumArg.path +
             (isMember ? " is a member of an archive" : " is an image file");
    return nullptr;
  }
  std::shared_ptr<Medium> image = OpenSourceImage(mediumArg.path, mediumArg.readOnly, error);
  // The format field must name a known format even when the user gave none, so it is held against
  // the image only if formatGiven says so.
  if (image && mediumArg.formatGiven && !FormatMatches(*image, mediumArg, error)) return nullptr;
  return image;
}

std::shared_ptr<Medium> OpenFixed(const MediumArg& mediumArg, const std::shared_ptr<MediaRun>& run,
                                  std::string* error) {
  const std::string& path = mediumArg.path;
  if (mediumArg.create) {
    if (!CreateHardDiskImage(path, mediumArg.size.value_or(kDefaultHardDiskBytes), run->clock,
                             error))
      return nullptr;
    return OpenHardDiskImage(path, mediumArg.partition, mediumArg.readOnly, error);
  }
  struct stat st {};
  // stat follows symbolic links, so a link to an image or a directory is taken as what it points
  // to.
  if (::stat(path.c_str(), &st) != 0) {
    *error = "fixed disk " + path + " does not exist";
    return nullptr;
  }
  if (S_ISREG(st.st_mode))
    return OpenHardDiskImage(path, mediumArg.partition, mediumArg.readOnly, error);
  if (!S_ISDIR(st.st_mode)) {
    *error = NotAFixedDisk(path);
    return nullptr;
  }
  // Checked only once the path is known to be a directory, since an image does take a partition
  // number.
  if (mediumArg.partition) {
    *error = "partition= names a partition of a hard-disk image; " + path + " is a directory";
    return nullptr;
  }
  DirMediumOptions options;
  options.hostDir = path;
  // No floppy format is set here; the fixed flag tells the directory medium what to present itself
  // as.
  options.fixed = true;
  options.readOnly = mediumArg.readOnly;
  options.run = run;
  return MakeDirMedium(options, error);
}

}  // namespace

std::shared_ptr<Medium> OpenFloppyMedium(const MediumArg& mediumArg,
                                         const std::shared_ptr<MediaRun>& run, std::string* error) {
  return Joined(OpenFloppy(mediumArg, run, error), run);
}

std::shared_ptr<Medium> OpenFixedMedium(const MediumArg& mediumArg,
                                        const std::shared_ptr<MediaRun>& run, std::string* error) {
  return Joined(OpenFixed(mediumArg, run, error), run);
}

}  // namespace machine
