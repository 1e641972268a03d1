/* Runs a command for a given time, then ends it with SIGTERM and prints
 * the CPU seconds it used (user and system, to the microsecond, where
 * time(1) gives hundredths) and its peak RSS in KiB.
 *
 *   runfor SECONDS COMMAND [ARG...]     prints "cpu-seconds peak-rss-KiB"
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: runfor SECONDS COMMAND [ARG...]\n");
    return 2;
  }
  double seconds = atof(argv[1]);
  pid_t pid = fork();
  if (pid < 0)
    return 1;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  struct timespec wait = {(time_t)seconds,
                          (long)((seconds - (double)(time_t)seconds) * 1e9)};
  while (nanosleep(&wait, &wait) != 0) {
  }
  kill(pid, SIGTERM);
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid)
    return 1;
  double cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
               (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  printf("%.4f %ld\n", cpu, usage.ru_maxrss);
  return 0;
}
