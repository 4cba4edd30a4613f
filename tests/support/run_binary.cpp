/*
 * Runs the built program as a child process with a key script and collects its exit status, final
 * screen and error text through files in the work directory.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace testing_support {

BinaryRun RunBinary(const TempDir& work, const std::vector<std::string>& args,
                    const std::string& keyScript, bool attrs) {
  BinaryRun run;
  work.Write("keys.txt", keyScript);
  std::string screen = work.str() + "/screen.txt";
  std::string err = work.str() + "/stderr.txt";
  std::vector<std::string> all = {TARN_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--keys", work.str() + "/keys.txt", "--screen", screen});
  if (attrs) all.push_back("--attrs");
  // The pointers refer into the strings of all, so they are taken only once that vector has
  // stopped growing. The list must end with a null.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // If the child cannot be started, run.status keeps its initial value.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A death by signal is reported as a shell does: signal 9 gives 137.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.screen = work.Read("screen.txt");
  run.stderrText = work.Read("stderr.txt");
  return run;
}

}  // namespace testing_support
