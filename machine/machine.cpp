#include "machine/machine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

#include "machine/clock.h"
#include "machine/exit_status.h"
#include "machine/frontend/key_script_file.h"
#include "machine/media/dir_file.h"
#include "machine/media/open_medium.h"
#include "machine/output_dirs.h"
#include "machine/report/run_log.h"

namespace machine {
namespace {

Machine* current = nullptr;

FloppyDrive OpenBox(const std::vector<MediumArg>& mediumArgs) {
  FloppyDrive drive;
  for (const MediumArg& mediumArg : mediumArgs) {
    std::string error;
    std::shared_ptr<Medium> medium = OpenFloppyMedium(mediumArg, &error);
    if (!medium) throw SetupError(error);
    drive.box.push_back({mediumArg, std::move(medium)});
  }
  drive.inDrive = drive.box.empty() ? -1 : 0;
  return drive;
}

// The program's directory under DOS: its path without the file name.
std::string DirectoryOf(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return path.substr(0, 2);
  if (cut <= 2) return path.substr(0, 3);
  return path.substr(0, cut);
}

}  // namespace

Machine::Machine(const MachineConfig& cfg)
    : config(cfg),
      heap(cfg.heap),
      video(memory, cfg.display, cfg.mode),
      keyboard(presenter),
      dos(memory, drives, keyboard, config, presenter) {
  TheRunLog().Reset(config.floppies, !config.reportFile.empty());
  // New images take their serial numbers from the clock, so it is set first.
  std::string clockError;
  if (!SetClockFor(config.clock, std::getenv("SOURCE_DATE_EPOCH"), &clockError))
    throw SetupError(clockError);
  drives.AddFloppy('A', OpenBox(config.boxA));
  if (config.floppies >= 2) drives.AddFloppy('B', OpenBox(config.boxB));
  drives.SetPhantomB(config.floppies < 2);
  for (const FixedDriveArg& f : config.fixed) {
    std::string error;
    MediumArg arg = f.medium;
    arg.path = f.dir;
    std::shared_ptr<Medium> medium = OpenFixedMedium(arg, &error);
    if (!medium) throw SetupError(error);
    drives.AddFixed(f.letter, std::move(medium));
  }
}

Machine::~Machine() {
  TheRunLog().MachineEnds(*this);
  if (current == this) current = nullptr;
}

Machine& Current() {
  if (!current) throw std::logic_error("no machine is running");
  return *current;
}
void SetCurrent(Machine* m) { current = m; }

void Terminate(int status) { throw ProgramExit{status}; }

namespace {

// Why the program cannot start in the directory start; empty when it can.
std::string StartProblem(Machine& m, const std::string& start) {
  if (m.dos.SetStartDirectory(start)) return "";
  char letter = char(std::toupper(static_cast<unsigned char>(start[0])));
  if (m.drives.IsFloppy(letter) && !m.drives.MediumIn(letter))
    return std::string("drive ") + letter + ": holds no disk; give the installation disk with -" +
           letter + " MEDIUM (a floppy image file or a directory), e.g. -" + letter +
           " disks/program";
  return "cannot start in " + start + ": no such drive or directory";
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "tarninst: %s\n", message.c_str());
  TheRunLog().Message(message);
  return kExitBadSetup;
}

}  // namespace

int Run(const MachineConfig& config, int (*program)(int argc, char** argv)) {
  std::string error;
  // A key script that could block or never end is refused before any medium is made.
  if (!config.keysFile.empty() && !CheckKeyScriptFile(config.keysFile, &error))
    return Refuse(error);
  std::unique_ptr<Machine> m;
  try {
    m = std::make_unique<Machine>(config);
  } catch (const SetupError& e) {
    return Refuse(e.what());
  }
  current = m.get();
  std::string start = config.cwd.empty() ? DirectoryOf(config.startPath) : config.cwd;
  std::string problem = StartProblem(*m, start);
  if (!problem.empty()) return Refuse(problem);
  std::vector<std::string> screensMade;
  if (!config.screensDir.empty()) screensMade = MissingDirs(config.screensDir);
  m->presenter = MakePresenter(*m, &error);
  if (!m->presenter) {
    RemoveDirs(screensMade);
    return Refuse(error);
  }

  // DOS 2 hands a program no path of its own.
  std::string argv0 = config.dosMajor >= 3 ? config.startPath : std::string();
  std::vector<char> arg0(argv0.begin(), argv0.end());
  arg0.push_back('\0');
  char* argv[] = {arg0.data(), nullptr};

  int status = 0;
  std::string internal;
  try {
    status = program(1, argv);
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    status = kExitInternal;
    internal = std::string("internal error: ") + e.what();
  }
  // What DOS took as written reaches the host whatever ended the run.
  bool lost = !SettleClosedFiles().ok() || LostClosedFileData();
  if (lost && status == kExitComplete) status = kExitInternal;
  m->presenter->Finish(status);
  for (const std::string& problem :
       {internal, std::string(lost ? "the data of a closed file could not be written" : "")}) {
    if (problem.empty()) continue;
    std::fprintf(stderr, "tarninst: %s\n", problem.c_str());
    TheRunLog().Message(problem);
  }
  for (const std::string& failure : m->outputs.Lines()) {
    std::fprintf(stderr, "tarninst: %s\n", failure.c_str());
    TheRunLog().Message(failure);
  }
  if (!internal.empty()) return kExitInternal;
  return m->outputs.StatusOf(m->presenter->Outcome(status));
}

}  // namespace machine
