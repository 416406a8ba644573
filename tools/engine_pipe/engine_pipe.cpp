/*
 * Runs an engine as a child process joined by three pipes and moves every byte through Pump, a
 * poll loop. Pump writes queued input without blocking and appends stdout and stderr to buffers
 * until a caller's predicate holds or a deadline passes. Send, ReadLine and Wait are all
 * predicates or deadlines handed to Pump. Kill, Wait and the destructor reap the child, and a set
 * exit_code_ marks it as reaped. A closed descriptor is always -1, which is what Pump tests.
 */
#include "tools/engine_pipe/engine_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace tessel::enginepipe {

namespace {

// Resets to -1 so a second call does nothing, and -1 is the "closed" mark that Pump checks.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// O_CLOEXEC closes these descriptors across exec; dup2 copies do not carry the flag, so only the
// child's stdin, stdout and stderr survive into the engine.
void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A death by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

EngineProcess::EngineProcess(std::string exe, std::string working_dir) {
  // A closed pipe must be an error code for the caller, not kill it.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  MakePipe(in);
  MakePipe(out);
  MakePipe(err);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // In the child, failures exit with 126 for chdir and 127 for exec, so they can be told apart. An
  // ignored SIGPIPE would be inherited across exec, so the default is restored first.
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(126);
    signal(SIGPIPE, SIG_DFL);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must close the child's ends; with out[1] still open here, reads would never see end
  // of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_fd_ = in[1];
  out_fd_ = out[0];
  err_fd_ = err[0];
  // Only stdin is non-blocking, so write returns EAGAIN instead of blocking. Reads happen only
  // after poll reports the descriptor ready.
  fcntl(in_fd_, F_SETFL, O_NONBLOCK);
}

EngineProcess::~EngineProcess() {
  // A set exit code means the child is already reaped; otherwise it is killed so no engine
  // outlives this object.
  if (!exit_code_) Kill();
  CloseFd(in_fd_);
  CloseFd(out_fd_);
  CloseFd(err_fd_);
}

void EngineProcess::Kill() {
  if (pid_ <= 0 || exit_code_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  exit_code_ = DecodeStatus(status);
}

void EngineProcess::Send(std::string_view bytes) {
  pending_in_.append(bytes);
  // With the deadline set to now and done always true, this makes one write pass and returns;
  // unwritten bytes stay queued for later pumps.
  Pump(std::chrono::steady_clock::now(), [] { return true; });
}

void EngineProcess::CloseInput() {
  close_in_when_sent_ = true;
  // If bytes are still queued, Pump closes stdin once they are all written.
  if (pending_in_.empty()) CloseFd(in_fd_);
}

void EngineProcess::CloseOutput() { CloseFd(out_fd_); }

template <class Done>
bool EngineProcess::Pump(std::chrono::steady_clock::time_point deadline, Done done) {
  for (;;) {
    // Write what we can without blocking: the engine may be busy answering.
    while (in_fd_ >= 0 && !pending_in_.empty()) {
      const ssize_t n = write(in_fd_, pending_in_.data(), pending_in_.size());
      if (n > 0) {
        pending_in_.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        break;
      } else {  // the engine closed its input
        pending_in_.clear();
        CloseFd(in_fd_);
      }
    }
    if (in_fd_ >= 0 && pending_in_.empty() && close_in_when_sent_) CloseFd(in_fd_);
    // Checked after writing and before polling, so a condition already met returns without
    // waiting.
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    pollfd fds[3];
    nfds_t count = 0;
    if (out_fd_ >= 0) fds[count++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[count++] = {err_fd_, POLLIN, 0};
    if (in_fd_ >= 0 && !pending_in_.empty()) fds[count++] = {in_fd_, POLLOUT, 0};
    const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // With no pipe left open only the exit is awaited: look again shortly.
    const int timeout = count == 0 ? 10 : static_cast<int>(std::min<long long>(wait_ms, 50));
    if (poll(fds, count, timeout) < 0 && errno != EINTR) return false;
    for (nfds_t i = 0; i < count; ++i) {
      // The stdin entry is skipped; POLLHUP and POLLERR are read too, so end of file shows up as
      // read returning 0.
      if (fds[i].fd == in_fd_ || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (fds[i].fd == out_fd_ ? out_ : err_).append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        CloseFd(fds[i].fd == out_fd_ ? out_fd_ : err_fd_);
      }
    }
  }
}

std::optional<std::string> EngineProcess::ReadLine(std::chrono::milliseconds timeout) {
  std::size_t end = std::string::npos;
  const bool got = Pump(std::chrono::steady_clock::now() + timeout, [&] {
    // Lines end only at CR LF. With out_ "OK\r\nX" and out_read_ 0, the result is "OK" and
    // out_read_ becomes 4.
    end = out_.find("\r\n", out_read_);
    return end != std::string::npos || out_fd_ < 0;
  });
  // Output that closes with only a partial line left ends the wait, but gives nullopt.
  if (!got || end == std::string::npos) return std::nullopt;
  std::string line = out_.substr(out_read_, end - out_read_);
  out_read_ = end + 2;
  return line;
}

std::optional<int> EngineProcess::Wait(std::chrono::milliseconds timeout) {
  if (exit_code_) return exit_code_;
  const bool exited = Pump(std::chrono::steady_clock::now() + timeout, [&] {
    // Reaping waits until both output pipes reach end of file, so Stdout and Stderr are complete
    // when this returns.
    if (out_fd_ >= 0 || err_fd_ >= 0) return false;  // collect all output first
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) exit_code_ = DecodeStatus(status);
    return r == pid_;
  });
  if (!exited) {
    // On time-out the engine is killed and reaped, so exit_code_ is set afterwards.
    Kill();
    return std::nullopt;
  }
  return exit_code_;
}

}  // namespace tessel::enginepipe
