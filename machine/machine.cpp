#include "machine/machine.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "machine/media/open_medium.h"

namespace machine {
namespace {

Machine* current = nullptr;

FloppyDrive OpenBox(const std::vector<MediumSpec>& mediumSpecs) {
  FloppyDrive drive;
  for (const MediumSpec& mediumSpec : mediumSpecs) {
    std::string error;
    std::shared_ptr<Medium> medium = OpenFloppyMedium(mediumSpec, &error);
    if (!medium) throw SetupError(error);
    drive.box.push_back({mediumSpec, std::move(medium)});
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
      keyboard(*this),
      dos(*this) {
  drives.AddFloppy('A', OpenBox(config.boxA));
  if (config.floppies >= 2) drives.AddFloppy('B', OpenBox(config.boxB));
  drives.SetPhantomB(config.floppies < 2);
  for (const FixedDriveSpec& f : config.fixed) {
    std::string error;
    MediumSpec spec = f.medium;
    spec.path = f.dir;
    std::shared_ptr<Medium> medium = OpenFixedMedium(spec, &error);
    if (!medium) throw SetupError(error);
    drives.AddFixed(f.letter, std::move(medium));
  }
}

Machine::~Machine() {
  if (current == this) current = nullptr;
}

Machine& Current() { return *current; }
bool HasCurrent() { return current != nullptr; }
void SetCurrent(Machine* m) { current = m; }

void Terminate(int status) { throw ProgramExit{status}; }

int Run(const MachineConfig& config, int (*program)(int argc, char** argv)) {
  std::unique_ptr<Machine> m;
  try {
    m = std::make_unique<Machine>(config);
  } catch (const SetupError& e) {
    std::fprintf(stderr, "tarninst: %s\n", e.what());
    return 64;
  }
  current = m.get();
  std::string error;
  m->presenter = MakePresenter(*m, &error);
  if (!m->presenter) {
    std::fprintf(stderr, "tarninst: %s\n", error.c_str());
    return 64;
  }
  std::string start = config.cwd.empty() ? DirectoryOf(config.startPath) : config.cwd;
  if (!m->dos.SetStartDirectory(start)) {
    std::fprintf(stderr, "tarninst: cannot start in %s: no such drive or directory\n",
                 start.c_str());
    return 64;
  }

  // DOS 2 hands a program no path of its own.
  std::string argv0 = config.dosMajor >= 3 ? config.startPath : std::string();
  std::vector<char> arg0(argv0.begin(), argv0.end());
  arg0.push_back('\0');
  char* argv[] = {arg0.data(), nullptr};

  int status = 0;
  try {
    status = program(1, argv);
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    m->presenter->Finish(70);
    std::fprintf(stderr, "tarninst: internal error: %s\n", e.what());
    return 70;
  }
  m->presenter->Finish(status);
  return m->presenter->Outcome(status);
}

}  // namespace machine
