/*
 * Compares what a run's JSON report claims with what the run left on the host. FilesMatchTree
 * indexes the report's files for one drive by DOS path, then walks the directory tree and looks up
 * each regular file. A file the report lacks is found during the walk, a listed file that is
 * absent by the count at the end. MediumAt returns a pointer into the report passed to it, so the
 * report must outlive the pointer.
 */
#include "e2e/report_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <utility>

#include "e2e/e2e_support.h"
#include "machine/report/sha256.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace e2e {
namespace {

// A host file's modification time as DOS shows it: local time, 2-second steps.
std::pair<std::string, std::string> DosDateTime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  std::tm tm{};
  ::localtime_r(&st.st_mtime, &tm);
  char date[40], time[40];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // Integer division rounds odd seconds down to the even step: 47 / 2 * 2 is 46.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2);
  return {date, time};
}

}  // namespace

::testing::AssertionResult FilesMatchTree(const Json& report, const std::string& drive,
                                          const std::string& root,
                                          const std::vector<std::string>& untouched) {
  std::map<std::string, Json> listed;
  for (const Json& f : report["files"])
    if (f["drive"] == drive) listed[f["path"].get<std::string>()] = f;
  size_t found = 0;
  std::error_code ec;
  // With the error code an unreadable directory ends the walk instead of throwing; listed files
  // that were not reached then fail the count below.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string dosPath = "\\" + fs::relative(it->path(), root).string();
    for (char& c : dosPath)
      if (c == '/') c = '\\';
    auto entry = listed.find(dosPath);
    // Untouched files may exist on the medium but must not be reported, and they do not count as
    // found.
    if (std::find(untouched.begin(), untouched.end(), dosPath) != untouched.end()) {
      if (entry != listed.end())
        return ::testing::AssertionFailure() << dosPath << " was not written but is in the report";
      continue;
    }
    if (entry == listed.end())
      return ::testing::AssertionFailure() << dosPath << " is on the medium but not in the report";
    const Json& f = entry->second;
    std::string bytes = e2e::ReadFile(it->path().string());
    auto [date, time] = DosDateTime(it->path().string());
    if (f["size"] != bytes.size() || f["sha256"] != machine::Sha256Hex(bytes) ||
        f["date"] != date || f["time"] != time)
      return ::testing::AssertionFailure()
             << dosPath << ": the report says " << f.dump() << ", the medium holds " << bytes.size()
             << " bytes dated " << date << " " << time;
    ++found;
  }
  // Each found file matched a different key of the map, so equal counts mean that no listed file
  // is missing.
  if (found != listed.size())
    return ::testing::AssertionFailure() << "the report lists " << listed.size() << " files on "
                                         << drive << ", the medium holds " << found;
  return ::testing::AssertionSuccess();
}

const Json* MediumAt(const Json& report, const std::string& path) {
  for (const Json& m : report["media"])
    if (m["path"] == path) return &m;
  ADD_FAILURE() << "no medium " << path << " in " << report["media"].dump();
  return nullptr;
}

}  // namespace e2e
