#include "machine/report/run_report.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <vector>

#include "machine/clock.h"
#include "machine/cp437.h"
#include "machine/exit_status.h"
#include "machine/media/media_run.h"
#include "machine/media/open_medium.h"
#include "machine/output_files.h"
#include "machine/report/run_log.h"
#include "machine/report/sha256.h"

namespace machine {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "tarninst-report/1";
// Building the report takes memory, and taking apart one built halfway takes
// more, which a host out of memory cannot give: the report is begun only with
// this much to spare.
constexpr size_t kReportRoom = 256 * 1024;

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Drive(char letter) { return std::string(1, letter) + ":"; }

// A DOS path as UTF-8: its bytes from 80h on are the characters of code page 437.
std::string DosPathText(const DosPath& path) {
  std::string text;
  for (const std::string& part : path) {
    text += '\\';
    for (char c : part) {
      uint8_t b = uint8_t(c);
      if (b < 0x80)
        text += c;
      else
        AppendUtf8(&text, Cp437ToUnicode(b));
    }
  }
  return text.empty() ? "\\" : text;
}

std::string DateText(uint16_t date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31);
  return buf;
}

std::string TimeText(uint16_t time) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return buf;
}

// The medium as it stands after the run, opened again to be read only.
std::shared_ptr<Medium> Reopen(const RunLog::MediumState& m) {
  std::string error;
  MediumArg arg = m.arg;
  arg.create = false;
  arg.readOnly = true;
  auto run = std::make_shared<MediaRun>();
  return m.fixed ? OpenFixedMedium(arg, run, &error) : OpenFloppyMedium(arg, run, &error);
}

// The file's size, date, time and hash, read through the medium as DOS would.
bool Describe(Medium& medium, const DosPath& path, Json* out) {
  DirEntry e;
  if (!medium.Stat(path, &e).ok() || (e.attr & kAttrDirectory)) return false;
  std::unique_ptr<MediumFile> file;
  if (!medium.Open(path, false, &file).ok()) return false;
  Sha256 hash;
  std::vector<uint8_t> buf(1 << 16);
  uint32_t pos = 0;
  for (;;) {
    uint32_t got = 0;
    if (!file->Read(pos, buf.data(), uint32_t(buf.size()), &got).ok()) return false;
    if (got == 0) break;
    hash.Update(buf.data(), got);
    pos += got;
  }
  // Opened only to read: closing it writes nothing.
  file->Close().Ignore();
  (*out)["size"] = e.size;
  (*out)["date"] = DateText(e.date);
  (*out)["time"] = TimeText(e.time);
  (*out)["sha256"] = hash.HexDigest();
  return true;
}

// The fixed clock of the run, or null for the host's.
Json ClockText(const MachineConfig& config) {
  MachineClock clock;
  std::string ignored;
  if (!clock.SetFor(config.clock, std::getenv("SOURCE_DATE_EPOCH"), &ignored) || !clock.Fixed())
    return config.clock ? Json(*config.clock) : Json(nullptr);
  ClockTime t = clock.Now();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// The media a run that never built its machine would have had.
std::vector<RunLog::MediumState> MediaOfConfig(const MachineConfig& config) {
  std::vector<RunLog::MediumState> media;
  for (const MediumArg& s : config.boxA) media.push_back({'A', s, false, -1, "", false});
  if (config.floppies >= 2)
    for (const MediumArg& s : config.boxB) media.push_back({'B', s, false, -1, "", false});
  for (const FixedDriveArg& f : config.fixed) {
    MediumArg arg = f.medium;
    arg.path = f.dir;
    media.push_back({f.letter, arg, true, -1, "", false});
  }
  for (RunLog::MediumState& m : media)
    if (m.arg.label) m.label = *m.arg.label;
  return media;
}

// Files named with why: the unwritten ones and the write faults.
template <typename Entry>
Json FilesWithReasons(const std::vector<Entry>& entries) {
  Json list = Json::array();
  for (const Entry& e : entries)
    list.push_back(
        {{"drive", Drive(e.drive)}, {"path", DosPathText(e.path)}, {"reason", e.reason}});
  return list;
}

}  // namespace

std::string OutcomeOf(int status, const RunLog& log) {
  return std::string(OutcomeOfStatus(status, log.end() == RunLog::End::kAborted));
}

RunReport::RunReport(const MachineConfig& config) : config_(config) {
  if (config_.reportFile.empty()) return;
  for (const RunLog::MediumState& m : MediaOfConfig(config_))
    if (!m.arg.create && IsRegularFile(m.arg.path)) before_[m.arg.path] = Sha256OfFile(m.arg.path);
}

std::string RunReport::Text(const RunLog& log, int status) const {
  Json report;
  report["format"] = kFormat;
  report["status"] = status;
  report["outcome"] = OutcomeOf(status, log);
  report["message"] = log.message() ? Json(*log.message()) : Json(nullptr);
  report["clock"] = ClockText(config_);

  std::vector<RunLog::MediumState> media = log.machineSeen() ? log.media() : MediaOfConfig(config_);
  std::vector<std::shared_ptr<Medium>> reopened(media.size());
  Json mediaJson = Json::array();
  for (size_t i = 0; i < media.size(); ++i) {
    const RunLog::MediumState& m = media[i];
    bool image = IsRegularFile(m.arg.path) || m.arg.create;
    Json j;
    j["drive"] = Drive(m.drive);
    j["path"] = m.arg.path;
    j["kind"] = !image ? "directory" : m.fixed ? "hard-disk-image" : "floppy-image";
    j["label"] = m.label.empty() ? Json(nullptr) : Json(m.label);
    j["written"] = m.written;
    // The partition a hard-disk image was given with; null for the first FAT one.
    if (image && m.fixed)
      j["partition"] = m.arg.partition > 0 ? Json(m.arg.partition) : Json(nullptr);
    if (image) {
      auto it = before_.find(m.arg.path);
      std::string before = it != before_.end() ? it->second : log.TypedHashBefore(m.arg.path);
      bool made = m.arg.create || m.madeInRun || before.empty();
      j["sha256_before"] = made ? Json(nullptr) : Json(before);
      std::string after = Sha256OfFile(m.arg.path);
      j["sha256_after"] = after.empty() ? Json(nullptr) : Json(after);
    }
    mediaJson.push_back(j);
  }
  report["media"] = mediaJson;

  // Only a file whose bytes all reached the host counts as written; one that
  // is no longer on its medium was taken away on the host during the run, as
  // DOS deletes no file it wrote.
  Json files = Json::array();
  Json gone = Json::array();
  for (const RunLog::FileWritten& f : log.files()) {
    if (log.IsUnwritten(f.medium, f.path)) continue;
    size_t i = 0;
    while (i < media.size() && media[i].index != f.medium) ++i;
    if (i == media.size()) continue;
    if (!reopened[i]) reopened[i] = Reopen(media[i]);
    Json j;
    j["drive"] = Drive(f.drive);
    j["path"] = DosPathText(f.path);
    if (reopened[i] && Describe(*reopened[i], f.path, &j))
      files.push_back(j);
    else
      gone.push_back(j);
  }
  report["files"] = files;
  report["gone"] = gone;

  report["unwritten"] = FilesWithReasons(log.unwritten());
  report["write_faults"] = FilesWithReasons(log.faults());

  Json disks = Json::array();
  for (const RunLog::Prompt& p : log.prompts()) {
    Json j;
    j["drive"] = Drive(p.drive);
    j["wanted"] = p.wanted;
    j["label"] = p.label.empty() ? Json(nullptr) : Json(p.label);
    j["how"] = p.how ? Json(DiskHowName(*p.how)) : Json(nullptr);
    disks.push_back(j);
  }
  report["disks"] = disks;
  return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool RunReport::Write(const RunLog& log, int status) const {
  if (config_.reportFile.empty()) return true;
  if (!std::unique_ptr<char[]>(new (std::nothrow) char[kReportRoom])) throw std::bad_alloc();
  OutputResult written = WriteOutputFile(config_.reportFile, Text(log, status), "the report");
  if (!written.ok()) std::fprintf(stderr, "tarninst: %s\n", written.message().c_str());
  return written.ok();
}

}  // namespace machine
