/*
 * Runs the program under test as a child process with its three standard streams tied to files,
 * polls until it ends or the time is up, and returns the status with the captured text. Both
 * output files lie in the test's own directory and are truncated at the start, so a second run
 * there replaces the first one's text.
 */
#include "support/run_tarninst.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testing_support {

PlainRun RunTarninst(const TempDir& work, const std::vector<std::string>& args,
                     const std::string& stdinPath, int timeoutSeconds) {
  PlainRun run;
  std::string out = work.str() + "/run.out", err = work.str() + "/run.err";
  std::vector<std::string> all = {TARN_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  // argv points into the strings of all, so all must not grow or be changed between this loop and
  // the spawn.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // away from the terminal's signals
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ) == 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int wstatus = 0;
    bool killed = false;
    // With WNOHANG waitpid returns 0 while the child still runs. After a kill the blocking wait
    // reaps the child, so that no zombie is left.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        killed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal is reported as a shell does it: SIGSEGV, 11, gives 139. A failed spawn
    // skips this and leaves -1.
    run.status = killed ? -2 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  run.out = work.Read("run.out");
  run.err = work.Read("run.err");
  return run;
}

}  // namespace testing_support
