// Runs a program and writes its peak resident memory, in KiB, to file
// descriptor 3; exits with the program's status (128 + N after signal N).
//
// The benchmark cannot read that peak from the programs it starts itself: a
// child counts the memory of the process it was forked from, so the peak of
// each would include the benchmark's. Forked from this small program, the
// child's count starts from almost nothing.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kReportFd = 3;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_run PROGRAM [ARG]... (the peak in KiB goes to fd 3)\n");
    return 64;
  }
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("peak_run: fork");
    return 70;
  }
  if (pid == 0) {
    close(kReportFd);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "peak_run: %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("peak_run: wait4");
      return 70;
    }
  }
  if (dprintf(kReportFd, "%ld\n", usage.ru_maxrss) < 0) {
    std::perror("peak_run: the peak cannot be reported");
    return 70;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
