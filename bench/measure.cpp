// accredate_measure: runs one command and reports what it cost.
//
//   accredate_measure [--fixed-layout] [--output FILE] COMMAND [ARGS...]
//
// Starts COMMAND (looked up on PATH) with the same environment and standard streams,
// waits for it and prints one line to standard output:
//
//   wall_s=<seconds> cpu_s=<user+system seconds> maxrss_kib=<peak resident KiB> status=<n>
//
// Wall time runs from just before the fork to just after the wait. The figures come from
// wait4, so they are the command's own, not this program's. Linux carries the peak
// resident size of the image a process replaces at exec into the process's maxrss, so
// this program keeps its own footprint small: no stream library, no allocation.
// status is the exit code, or 128 + the signal that ended the command.
//
// --fixed-layout runs the command with address-space randomisation turned off (when the
// system allows it). Where the libraries land decides how many of their pages the first
// touches map in, so with randomisation the peak resident size of the same run varies by
// a few percent; without it, it is the same on every run.
//
// --output FILE gives the command FILE (created or emptied) as its standard output, so
// that what it prints stays apart from this program's line.
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double seconds(const timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool fixed_layout = false;
  const char* output = nullptr;
  for (;;) {
    if (first < argc && std::strcmp(argv[first], "--fixed-layout") == 0) {
      fixed_layout = true;
      ++first;
    } else if (first + 1 < argc && std::strcmp(argv[first], "--output") == 0) {
      output = argv[first + 1];
      first += 2;
    } else {
      break;
    }
  }
  if (argc <= first) {
    std::fputs("usage: accredate_measure [--fixed-layout] [--output FILE] COMMAND [ARGS...]\n",
               stderr);
    return 2;
  }
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("accredate_measure: fork");
    return 2;
  }
  if (child == 0) {
    if (fixed_layout) {
      const int persona = ::personality(0xffffffff);
      if (persona != -1) ::personality(static_cast<unsigned long>(persona) | ADDR_NO_RANDOMIZE);
    }
    if (output != nullptr) {
      const int fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
        std::perror("accredate_measure: output");
        ::_exit(127);
      }
      ::close(fd);
    }
    ::execvp(argv[first], argv + first);
    std::perror("accredate_measure: exec");
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  pid_t waited;
  do {
    waited = ::wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  timespec end{};
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  if (waited < 0) {
    std::perror("accredate_measure: wait4");
    return 2;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("wall_s=%.6f cpu_s=%.6f maxrss_kib=%ld status=%d\n", seconds(end) - seconds(start),
              seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss, code);
  return 0;
}
