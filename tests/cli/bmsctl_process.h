#pragma once
// bmsctl as a child process: its stdout and stderr are read as they come (so a chatty child never
// blocks on a full pipe), and waits are bounded so that a hanging child fails the test instead of
// stalling it.

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bms::test {

class BmsctlProcess {
public:
  // With `stdoutFile` the child's standard output goes to that file (e.g. /dev/full) instead of a pipe.
  explicit BmsctlProcess(const std::vector<std::string>& args, const char* stdoutFile = nullptr) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return;
    if (pipe(errPipe) != 0) {
      close(outPipe[0]);
      close(outPipe[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      const int toFile = stdoutFile ? open(stdoutFile, O_WRONLY) : -1;
      dup2(toFile >= 0 ? toFile : outPipe[1], STDOUT_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(BMSCTL_PATH));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(BMSCTL_PATH, argv.data());
      _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
  }
  ~BmsctlProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {outFd_, errFd_})
      if (fd >= 0) close(fd);
  }
  BmsctlProcess(const BmsctlProcess&) = delete;
  BmsctlProcess& operator=(const BmsctlProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

  // Reads what the child prints until `done` holds for its stdout or `ms` have passed.
  bool waitFor(const std::function<bool(const std::string& out)>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done(out_)) {
      if (!pump(deadline)) return done(out_);
    }
    return true;
  }

  // Reads what the child has printed so far, without waiting, so that a child that prints a lot
  // never blocks on a full pipe while the test does something else.
  void readAvailable() {
    for (;;) {
      pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
      if (::poll(fds, 2, 0) <= 0) return;
      readFrom(fds[0], outFd_, out_);
      readFrom(fds[1], errFd_, err_);
    }
  }

  // How long a child may take to announce itself: seconds on a loaded machine (a sanitizer build
  // beside other work), at once otherwise.
  static constexpr int kStartMs = 30'000;

  // The first line of stdout (waiting up to `ms`), without its line end.
  std::string firstLine(int ms = kStartMs) {
    waitFor([](const std::string& o) { return o.find('\n') != std::string::npos; }, ms);
    return out_.substr(0, out_.find('\n'));
  }

  // Stops reading the child's standard output, as `| head` does once it has its lines: the child's
  // next write finds no reader.
  void closeOut() {
    if (outFd_ < 0) return;
    close(outFd_);
    outFd_ = -1;
  }

  // Signals the child and waits for it to end.
  int stop(int signal = SIGTERM) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    return finish(10'000);
  }

  // Reads everything until the child closes both pipes, then reaps it; gives up after `ms` (the
  // child is then killed and -1 returned). Returns the exit code, or 128 + the signal that ended it.
  int finish(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (outFd_ >= 0 || errFd_ >= 0) {
      if (!pump(deadline)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

private:
  // One round of reading; false once the deadline has passed.
  bool pump(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return true;
    readFrom(fds[0], outFd_, out_);
    readFrom(fds[1], errFd_, err_);
    return true;
  }

  static void readFrom(const pollfd& p, int& fd, std::string& into) {
    if (fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
    } else {
      close(fd);
      fd = -1;
    }
  }

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_, err_;
};

struct Finished {
  int code;
  std::string out, err;
};

// Runs bmsctl to its end (at most `ms`).
inline Finished runBmsctl(const std::vector<std::string>& args, int ms = 60'000) {
  BmsctlProcess p(args);
  const int code = p.finish(ms);
  return {code, p.out(), p.err()};
}

} // namespace bms::test
