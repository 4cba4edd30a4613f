#include "machine/media/open_medium.h"

#include <sys/stat.h>

#include "machine/media/dir_medium.h"
#include "machine/media/fat_image.h"
#include "machine/media/hard_disk_image.h"
#include "machine/media/source_image.h"

namespace machine {
namespace {

// The standard format an image's geometry is nearest to among those with its
// media byte (720K and 1.2M share F9h), or null.
const FloppyFormat* FormatOf(Medium& medium) {
  DiskGeometry g;
  if (!medium.Geometry(&g).ok()) return nullptr;
  const FloppyFormat* best = nullptr;
  auto distance = [&](const FloppyFormat& f) {
    return f.dataClusters > g.totalClusters ? f.dataClusters - g.totalClusters
                                            : g.totalClusters - f.dataClusters;
  };
  for (const FloppyFormat& f : kFloppyFormats)
    if (f.mediaDescriptor == g.mediaDescriptor && (!best || distance(f) < distance(*best)))
      best = &f;
  return best;
}

// format= names the geometry of a directory or a new image; an existing image
// has its own, and a different one is refused rather than ignored.
bool FormatMatches(Medium& medium, const MediumSpec& mediumSpec, std::string* error) {
  const FloppyFormat* has = FormatOf(medium);
  if (has && has->name == mediumSpec.format) return true;
  *error = "medium " + mediumSpec.path + " is " +
           (has ? "a " + std::string(has->name) + " image" : "an image of no floppy format") +
           ", not " + mediumSpec.format + " as its format= says";
  return false;
}

// The message for -C ... -Z naming neither an image file nor a directory.
std::string NotAFixedDisk(const std::string& path) {
  return "fixed disk " + path + " is neither a hard-disk image file nor a directory";
}

}  // namespace

std::shared_ptr<Medium> OpenFloppyMedium(const MediumSpec& mediumSpec, std::string* error) {
  const FloppyFormat* format = FindFloppyFormat(mediumSpec.format);
  if (!format) {
    *error = "unknown format '" + mediumSpec.format + "' for medium " + mediumSpec.path;
    return nullptr;
  }
  if (mediumSpec.create) {
    if (!CreateFatImage(mediumSpec.path, *format, error)) return nullptr;
    return OpenFatImage(mediumSpec.path, mediumSpec.readOnly, error);
  }
  struct stat st {};
  if (::stat(mediumSpec.path.c_str(), &st) != 0) {
    // NAME.zip:MEMBER names a member of an archive.
    size_t colon = mediumSpec.path.rfind(':');
    if (colon != std::string::npos && colon > 0 &&
        ::stat(mediumSpec.path.substr(0, colon).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return OpenSourceImage(mediumSpec.path, true, error);
    *error = "medium " + mediumSpec.path + " does not exist";
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    DirMediumOptions options;
    options.hostDir = mediumSpec.path;
    options.format = format;
    options.label = mediumSpec.label;
    options.readOnly = mediumSpec.readOnly;
    return MakeDirMedium(options, error);
  }
  // Anything else (a FIFO, a device) could block the open or never end.
  if (!S_ISREG(st.st_mode)) {
    *error = "medium " + mediumSpec.path + " is neither an image file nor a directory";
    return nullptr;
  }
  if (mediumSpec.label) {
    *error =
        "label= names the label of a directory medium; " + mediumSpec.path + " is an image file";
    return nullptr;
  }
  std::shared_ptr<Medium> image = OpenSourceImage(mediumSpec.path, mediumSpec.readOnly, error);
  if (image && mediumSpec.formatGiven && !FormatMatches(*image, mediumSpec, error)) return nullptr;
  return image;
}

std::shared_ptr<Medium> OpenFixedMedium(const MediumSpec& mediumSpec, std::string* error) {
  const std::string& path = mediumSpec.path;
  if (mediumSpec.create) {
    if (!CreateHardDiskImage(path, mediumSpec.size.value_or(kDefaultHardDiskBytes), error))
      return nullptr;
    return OpenHardDiskImage(path, mediumSpec.partition, mediumSpec.readOnly, error);
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = "fixed disk " + path + " does not exist";
    return nullptr;
  }
  if (S_ISREG(st.st_mode))
    return OpenHardDiskImage(path, mediumSpec.partition, mediumSpec.readOnly, error);
  if (!S_ISDIR(st.st_mode)) {
    *error = NotAFixedDisk(path);
    return nullptr;
  }
  if (mediumSpec.partition) {
    *error = "partition= names a partition of a hard-disk image; " + path + " is a directory";
    return nullptr;
  }
  DirMediumOptions options;
  options.hostDir = path;
  options.fixed = true;
  options.readOnly = mediumSpec.readOnly;
  return MakeDirMedium(options, error);
}

}  // namespace machine
