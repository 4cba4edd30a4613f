#include "machine/output_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "machine/output_files.h"

namespace machine {
namespace {

// A host path as the checks compare it: the file it names, when there is one,
// and its absolute path with the links of its existing part resolved.
struct Place {
  bool exists = false;
  struct stat st {};
  std::string canonical;
};

struct Output {
  const char* option;
  const char* what;  // as the message of a failed write names it
  const std::string& path;
  bool directory;     // --screens
  bool dashIsStdout;  // "-" means standard output
  std::optional<Place> place{};
};

struct Medium {
  std::string drive;
  const std::string& path;
  Place place;
};

std::string ParentOf(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t cut = path.find_last_of('/', end);
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// path absolute, through realpath as far as it exists, the rest as spelt.
std::string Canonical(const std::string& path) {
  std::string head = path.empty() ? "." : path;
  std::string tail;
  for (;;) {
    if (char* real = ::realpath(head.c_str(), nullptr)) {
      std::string r(real);
      std::free(real);
      if (tail.empty()) return r;
      return (r == "/" ? "" : r) + "/" + tail;
    }
    // The working directory or the root itself cannot be found.
    if (head == "." || head == "/") return path;
    size_t cut = head.find_last_of('/');
    std::string last = cut == std::string::npos ? head : head.substr(cut + 1);
    if (!last.empty()) tail = tail.empty() ? last : last + "/" + tail;
    head = cut == std::string::npos ? "." : cut == 0 ? "/" : head.substr(0, cut);
  }
}

Place Locate(const std::string& path) {
  Place p;
  std::string target = FollowLinks(path);
  p.exists = ::stat(target.c_str(), &p.st) == 0;
  p.canonical = Canonical(target);
  return p;
}

// A medium's host file or directory; NAME.zip:MEMBER is the archive's file.
Place LocateMedium(const std::string& path) {
  Place p = Locate(path);
  size_t colon = path.rfind(':');
  if (!p.exists && colon != std::string::npos && colon > 0) {
    Place archive = Locate(path.substr(0, colon));
    if (archive.exists && S_ISREG(archive.st.st_mode)) return archive;
  }
  return p;
}

bool Same(const Place& a, const Place& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return a.canonical == b.canonical;
  return a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino;
}

// Whether the output place is the directory dir or lies below it, by the
// device and inode of each directory above it.
bool Inside(const Place& out, bool outIsDirectory, const struct stat& dir) {
  if (out.canonical.empty()) return false;
  std::string p = outIsDirectory ? out.canonical : ParentOf(out.canonical);
  for (;;) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && st.st_dev == dir.st_dev && st.st_ino == dir.st_ino)
      return true;
    if (p == "/" || p.empty()) return false;
    p = ParentOf(p);
  }
}

// What the output's own path is: a kind it can be written as, in a directory
// that is there to write in.
bool CheckKind(const Output& o, HeldFifos* fifos, std::string* error) {
  const Place& p = *o.place;
  std::string named = std::string(o.option) + " " + o.path;
  if (o.directory) {
    if (p.exists) {
      if (!S_ISDIR(p.st.st_mode)) *error = named + " is not a directory";
      return error->empty();
    }
    // It is made with its missing parents, below the nearest that exists.
    struct stat st {};
    std::string up = ParentOf(FollowLinks(o.path));
    while (::stat(up.c_str(), &st) != 0 && up != "/" && up != ".") up = ParentOf(up);
    if (!S_ISDIR(st.st_mode))
      *error = named + ": cannot make " + o.what + " there: " + up + " is not a directory";
    return error->empty();
  }
  if (p.exists) {
    if (S_ISDIR(p.st.st_mode)) {
      *error = named + " is a directory";
    } else if (S_ISFIFO(p.st.st_mode)) {
      int fd = ::open(FollowLinks(o.path).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0)
        fifos->Hold(fd);
      else if (errno == ENXIO)
        *error = named + " is a FIFO with no reader";
      else
        *error = named + ": cannot write " + o.what + ": " + std::strerror(errno);
    } else if (!S_ISREG(p.st.st_mode) && !S_ISCHR(p.st.st_mode)) {
      *error = named + " is not a file, a FIFO or a character device";
    }
    if (!error->empty() || !S_ISREG(p.st.st_mode)) return error->empty();
    if (::access(FollowLinks(o.path).c_str(), W_OK) != 0) {
      *error = named + ": cannot write " + o.what + ": " + std::strerror(errno);
      return false;
    }
  }
  // A regular file is written beside itself and renamed into place.
  std::string dir = ParentOf(FollowLinks(o.path));
  struct stat st {};
  std::string cannot = named + ": cannot write " + o.what + " there: ";
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    *error = cannot + "no directory " + dir;
  else if (::access(dir.c_str(), W_OK | X_OK) != 0)
    *error = cannot + "cannot make files in " + dir + ": " + std::strerror(errno);
  return error->empty();
}

// Whether the output would overwrite a medium, the key script or an output before it.
bool CheckClash(const Output& o, const std::vector<Medium>& media, const std::optional<Place>& keys,
                const std::vector<Output>& earlier, std::string* error) {
  const Place& p = *o.place;
  // A device such as /dev/null takes any number of writers.
  if (p.exists && S_ISCHR(p.st.st_mode)) return true;
  std::string named = std::string(o.option) + " " + o.path;
  for (const Medium& m : media) {
    if (m.place.exists && S_ISDIR(m.place.st.st_mode)) {
      if (Inside(p, o.directory, m.place.st)) {
        *error =
            named + " would write inside the directory of drive " + m.drive + " (" + m.path + ")";
        return false;
      }
    } else if (Same(p, m.place)) {
      *error = named + " would overwrite the medium of drive " + m.drive + " (" + m.path + ")";
      return false;
    }
  }
  if (keys && Same(p, *keys)) {
    *error = named + " would overwrite the key script";
    return false;
  }
  for (const Output& e : earlier) {
    if (e.place && Same(p, *e.place)) {
      *error = std::string(e.option) + " " + e.path + " and " + named + " name the same file";
      return false;
    }
  }
  return true;
}

std::vector<Medium> MediaOf(const MachineConfig& config) {
  std::vector<Medium> media;
  for (const MediumArg& m : config.boxA) media.push_back({"A:", m.path, LocateMedium(m.path)});
  for (const MediumArg& m : config.boxB) media.push_back({"B:", m.path, LocateMedium(m.path)});
  for (const FixedDriveArg& f : config.fixed)
    media.push_back({std::string(1, f.letter) + ":", f.dir, LocateMedium(f.dir)});
  return media;
}

}  // namespace

HeldFifos::~HeldFifos() {
  for (int fd : fds_) ::close(fd);
}

bool CheckOutputPaths(const MachineConfig& config, HeldFifos* fifos, std::string* error) {
  Output outputs[] = {
      {"--report", "the report", config.reportFile, false, true},
      {"--screen", "the screen file", config.screenFile, false, true},
      {"--screens", "the screens directory", config.screensDir, true, false},
      {"--record", "the recording", config.recordFile, false, false},
      {"--record-keys", "the key script", config.recordKeysFile, false, false},
  };
  std::vector<Medium> media = MediaOf(config);
  std::optional<Place> keys;
  if (!config.keysFile.empty() && config.keysFile != "-") keys = Locate(config.keysFile);
  std::vector<Output> checked;
  const Output* toStdout = nullptr;
  for (Output& o : outputs) {
    if (o.path.empty()) continue;
    if (o.path == "-") {
      if (!o.dashIsStdout) {
        *error = std::string(o.option) +
                 " takes a file name (- is standard output only for --screen and --report)";
        return false;
      }
      if (toStdout) {
        *error = std::string(toStdout->option) + " - and " + o.option +
                 " - both write to standard output";
        return false;
      }
      toStdout = &o;
      // Standard output may be a file that another output names (/dev/stdout).
      Place out;
      out.exists = ::fstat(STDOUT_FILENO, &out.st) == 0;
      if (out.exists) o.place = out;
    } else {
      o.place = Locate(o.path);
      if (!CheckKind(o, fifos, error)) return false;
    }
    if (o.place && !CheckClash(o, media, keys, checked, error)) return false;
    checked.push_back(o);
  }
  return true;
}

}  // namespace machine
