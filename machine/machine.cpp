#include "machine/machine.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "machine/dos/dos_path.h"
#include "machine/exit_status.h"
#include "machine/frontend/key_script_file.h"
#include "machine/output_dirs.h"
#include "machine/report/run_report.h"
#include "machine/run_signals.h"

namespace machine {
namespace {

// The bridge from the installer's services to the machine that runs them;
// each thread may run a machine of its own.
thread_local Machine* current = nullptr;

// The program's directory under DOS: its path without the file name.
std::string DirectoryOf(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return path.substr(0, 2);
  // The root keeps its backslash: C:\A.EXE gives C:\, while C:\X\A.EXE gives C:\X. Without any
  // backslash, C:A.EXE gives just C:.
  if (cut <= 2) return path.substr(0, 3);
  return path.substr(0, cut);
}

}  // namespace

Machine::Machine(const MachineConfig& cfg, bool openMedia)
    : config(cfg),
      run_(cfg),
      memory(&run_.media->buffers),
      heap(cfg.heap),
      video(memory, cfg.display, cfg.mode),
      dos(memory, drives, keyboard, config, &run_.log) {
  drives.JoinRun(run_.media, &run_.log);
  // Whatever the user may look at on the host while the program waits is written.
  keyboard.SetWaitHook([this] { run_.media->pending.SettleQuietly(); });
  setupProblem_ = run_.problem;
  if (openMedia && setupProblem_.empty()) OpenMedia(&setupProblem_);
}

bool Machine::OpenMedia(std::string* error) {
  auto openBox = [&](char letter, const std::vector<MediumArg>& args) {
    drives.AddFloppy(letter, FloppyDrive());
    for (const MediumArg& arg : args) {
      if (drives.OpenIntoBox(letter, arg, error) < 0) return false;
      if (arg.create) madeImages_.push_back(arg.path);
    }
    FloppyDrive* f = drives.Floppy(letter);
    f->inDrive = f->box.empty() ? -1 : 0;
    return true;
  };
  if (!openBox('A', config.boxA)) return false;
  if (config.floppies >= 2 && !openBox('B', config.boxB)) return false;
  drives.SetPhantomB(config.floppies < 2);
  for (const FixedDriveArg& f : config.fixed) {
    MediumArg arg = f.medium;
    arg.path = f.dir;
    if (!drives.OpenFixed(f.letter, arg, error)) return false;
    if (arg.create) madeImages_.push_back(arg.path);
  }
  return true;
}

Machine::~Machine() {
  End();
  if (current == this) current = nullptr;
}

void Machine::Attach(std::unique_ptr<Presenter> presenter) {
  presenter_ = std::move(presenter);
  keyboard.SetKeySource(presenter_.get());
  dos.SetObserver(presenter_.get());
}

void Machine::SettleRun() {
  if (settled_) return;
  settled_ = true;
  dos.EndProgram(false);
  PendingWrites& pending = run_.media->pending;
  pending.SettleFinally();
  for (const WriteFault& f : pending.Faults())
    run_.log.WriteFault(f.medium, f.dosPath, std::strerror(f.err ? f.err : EIO));
  for (UnwrittenFile& u : pending.Unwritten())
    run_.log.FileUnwritten(u.medium, std::move(u.dosPath), std::move(u.reason));
  CheckWrittenSizes();
}

void Machine::End() {
  if (ended_) return;
  ended_ = true;
  SettleRun();
  // A run refused before it started reports the media it was given.
  if (presenter_) run_.log.MachineEnds(*this);
  drives.Clear();
}

// The host must hold every byte DOS took as written: a file whose host size
// is not the one DOS had at its last close is named as unwritten.
void Machine::CheckWrittenSizes() {
  std::vector<Medium*> byIndex;
  auto note = [&](const std::shared_ptr<Medium>& m) {
    int i = m ? m->LogIndex() : -1;
    if (i < 0) return;
    if (byIndex.size() <= size_t(i)) byIndex.resize(size_t(i) + 1);
    byIndex[size_t(i)] = m.get();
  };
  for (char letter : drives.FloppyLetters())
    if (const FloppyDrive* f = drives.Floppy(letter))
      for (const BoxMedium& b : f->box) note(b.medium);
  for (char letter : drives.FixedLetters()) note(drives.MediumIn(letter));
  for (const RunLog::FileWritten& f : run_.log.files()) {
    if (!f.dosSize || size_t(f.medium) >= byIndex.size() || !byIndex[size_t(f.medium)]) continue;
    DirEntry e;
    Status s = byIndex[size_t(f.medium)]->Stat(f.path, &e);
    if (s.ok() && e.size == *f.dosSize) continue;
    run_.log.FileUnwritten(f.medium, f.path,
                           s.ok() ? "the host holds " + std::to_string(e.size) + " of its " +
                                        std::to_string(*f.dosSize) + " bytes"
                                  : "it is no longer on the host");
  }
}

void Machine::RemoveMadeImages() {
  End();
  for (const std::string& path : madeImages_) ::unlink(path.c_str());
  madeImages_.clear();
}

Machine& Current() {
  if (!current) throw std::logic_error("no machine is running");
  return *current;
}
void SetCurrent(Machine* m) { current = m; }
Machine* RunningMachine() { return current; }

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

// What stands in the way of the run; empty when it can go.
std::string Prepare(Machine& m, std::vector<std::string>* screensMade) {
  const MachineConfig& config = m.config;
  std::string error;
  if (!m.SetupProblem().empty()) return m.SetupProblem();
  if (!m.OpenMedia(&error)) return error;
  std::string start = config.cwd.empty() ? DirectoryOf(config.startPath) : config.cwd;
  std::string problem = StartProblem(m, start);
  if (!problem.empty()) return problem;
  if (!config.screensDir.empty()) *screensMade = MissingDirs(config.screensDir);
  std::unique_ptr<Presenter> presenter = MakePresenter(m, &error);
  if (!presenter) return error;
  m.Attach(std::move(presenter));
  return "";
}

void Say(Machine& m, const std::string& problem) {
  std::fprintf(stderr, "tarninst: %s\n", problem.c_str());
  m.log().Message(problem);
}

// Runs the program to its end, whatever ends it; the status it ended with.
int RunProgram(Machine& m, int (*program)(int argc, char** argv), std::string* internal) {
  // DOS 2 hands a program no path of its own.
  std::string argv0 = m.config.dosMajor >= 3 ? m.config.startPath : std::string();
  std::vector<char> arg0(argv0.begin(), argv0.end());
  arg0.push_back('\0');
  char* argv[] = {arg0.data(), nullptr};
  try {
    // A signal that came while the machine was made ends the run before it starts.
    if (int sig = run_signals::Ending()) {
      m.log().Message(std::string("ended by ") + run_signals::Name(sig));
      return kExitSignalBase + sig;
    }
    int status = program(1, argv);
    // A program returning from main ends as DOS ends it: its files closed.
    m.dos.EndProgram(true);
    return status;
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    *internal = "internal error: out of host memory";
  } catch (const std::exception& e) {
    *internal = std::string("internal error: ") + e.what();
  }
  return kExitInternal;
}

// The status of a run whose machine was built: the program's, or why it
// could not start.
int RunMachine(Machine& m, int (*program)(int argc, char** argv)) {
  std::vector<std::string> screensMade;
  std::string problem;
  try {
    problem = Prepare(m, &screensMade);
  } catch (const std::bad_alloc&) {
    problem = "internal error: out of host memory while the machine was made";
  }
  if (problem.empty()) return RunOn(m, program);
  RemoveDirs(screensMade);
  m.RemoveMadeImages();
  Say(m, problem);
  return problem.rfind("internal error", 0) == 0 ? kExitInternal : kExitBadSetup;
}

}  // namespace

int RunOn(Machine& m, int (*program)(int argc, char** argv)) {
  std::string problem;
  std::string internal;
  int status = RunProgram(m, program, &internal);
  m.SettleRun();
  // A signal while the run finished ends it as terminated all the same.
  if (int sig = run_signals::Ending(); sig && status < kExitSignalBase) {
    status = kExitSignalBase + sig;
    m.log().Message(std::string("ended by ") + run_signals::Name(sig));
  }
  // A completed run that could not bring a file to the host whole did not
  // complete: nobody was there to answer the write fault.
  if (!m.log().unwritten().empty() && status == kExitComplete &&
      m.log().end() != RunLog::End::kAborted) {
    const RunLog::Unwritten& u = m.log().unwritten().front();
    problem = std::string(1, u.drive) + ":\\" + JoinDosPath(u.path) +
              " was not written whole: " + u.reason;
    status = kExitCriticalAbort;
  }
  m.presenter()->Finish(status);
  for (const std::string& p : {internal, problem})
    if (!p.empty()) Say(m, p);
  for (const std::string& failure : m.outputs.Lines()) Say(m, failure);
  if (!internal.empty()) return kExitInternal;
  return m.outputs.StatusOf(m.presenter()->Outcome(status));
}

int Run(const MachineConfig& given, int (*program)(int argc, char** argv)) {
  run_signals::Install(!given.keysFile.empty());
  RunReport report(given);
  // A key script from a pipe is read whole before any medium is made.
  MachineConfig config = given;
  std::string problem;
  int status = kExitInternal;
  bool reported = false;
  try {
    if (LoadKeyScript(&config, &problem)) {
      Machine m(config, false);
      current = &m;
      status = RunMachine(m, program);
      m.End();
      reported = report.Write(m.log(), status);
    } else {
      status = kExitBadSetup;
    }
  } catch (const std::bad_alloc&) {
    problem = "internal error: out of host memory";
    status = kExitInternal;
  }
  // A run that never had a machine: the report tells the media given, when
  // the host's memory allows even that.
  if (!problem.empty()) {
    std::fprintf(stderr, "tarninst: %s\n", problem.c_str());
    try {
      RunLog log(config.floppies, false);
      log.Message(problem);
      reported = report.Write(log, status);
    } catch (const std::bad_alloc&) {
      status = kExitInternal;
    }
  }
  if (!reported && status == kExitComplete) status = kExitOutputFailed;
  run_signals::Restore();
  return status;
}

}  // namespace machine
