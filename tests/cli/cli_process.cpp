/*
 * Starts the command line program as a child process, gathers both its output streams until they
 * end, and turns its wait status into one exit code. RunCli builds the arguments, forks, then
 * polls both streams in a single loop, with ReadSome appending what arrives. One loop serves both
 * because a child blocked on a full pipe that nobody reads would never finish.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/permission_checks.h"

namespace duovex::test {
namespace {

// Reads what is there; false at the end of the stream (EIO is how a pseudo-terminal's master
// reports that the other side is gone).
bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // An interrupted read counts as still open, so the caller polls again; a read of zero bytes or
  // another error ends the stream.
  return got < 0 && errno == EINTR;
}

}  // namespace

CliResult RunCli(std::vector<std::string> args) {
  return RunCli(CliRun{.args = std::move(args),
                       .stderr_on_terminal = false,
                       .interrupt_when = {},
                       .permission_checks_apply = false});
}

CliResult RunCli(const CliRun& run) {
  int out_pipe[2];
  int err_fds[2];  // read end, write end
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (run.stderr_on_terminal) {
    if (::openpty(&err_fds[0], &err_fds[1], nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
  } else if (::pipe2(err_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  std::string program = DUOVEX_CLI_PATH;
  argv.push_back(program.data());
  // execv takes writable pointers, so the arguments are copied; argv points into the copies, which
  // must stay unchanged until the exec.
  std::vector<std::string> args = run.args;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_fds[1], 2);
    ::close(err_fds[0]);
    // 126 marks a failure to drop the overrides, 127 below a failed exec.
    if (run.permission_checks_apply && !DropPermissionOverridesForExec()) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_fds[1]);

  CliResult result;
  bool out_open = true;
  bool err_open = true;
  bool interrupted = false;
  while (out_open || err_open) {
    // poll ignores a negative descriptor and reports no events for it, so a finished stream drops
    // out.
    pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                     {err_open ? err_fds[0] : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A hang-up leads to a read as well: data still in the pipe comes out first, then the end.
    if (out_open && fds[0].revents != 0) out_open = ReadSome(out_pipe[0], result.out);
    if (err_open && fds[1].revents != 0) {
      err_open = ReadSome(err_fds[0], result.err);
      if (!interrupted && run.interrupt_when && run.interrupt_when(result.err)) {
        ::kill(pid, SIGINT);
        interrupted = true;
      }
    }
  }
  ::close(out_pipe[0]);
  ::close(err_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by SIGINT, signal 2, gives 130.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace duovex::test
