/*
 * Reads command lines from a file descriptor through a 64 KiB chunk and writes reply lines to
 * another descriptor under a mutex; the standard-stream instances are created once and never
 * freed.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace tessel::platform {

bool FdLineSource::Fill() {
  while (!at_end_) {
    const ssize_t n = read(fd_, chunk_.data(), chunk_.size());
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    // A read interrupted by a signal is retried; any other error ends input just as end of file
    // does.
    if (n == 0 || errno != EINTR) at_end_ = true;
  }
  return false;
}

bool FdLineSource::ReadLine(std::string& line) {
  line.clear();
  bool any = false;        // the line has begun
  bool cr = false;         // a CR that is dropped if the line ends right after it
  std::size_t blanks = 0;  // the run of blanks so far
  const auto keep = [&](char c) {
    if (line.size() < kMaxLineBytes) line.push_back(c);
  };
  for (;;) {
    if (pos_ == len_ && !Fill()) return any;
    any = true;
    // Once the kept part is full, memchr skips the rest of the chunk up to the line feed, or skips
    // all of it when it holds none, and the next chunk is read.
    if (line.size() == kMaxLineBytes) {
      // Nothing more is kept: straight to the line feed.
      const char* from = chunk_.data() + pos_;
      const void* lf = std::memchr(from, '\n', len_ - pos_);
      pos_ = lf == nullptr ? len_ : pos_ + static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      if (lf == nullptr) continue;
    }
    const char c = chunk_[pos_++];
    if (c == '\n') return true;
    // A CR is held back one byte: it is kept if anything but LF follows and dropped if LF ends the
    // line, so "a\r\r\n" keeps "a\r".
    if (cr) keep('\r');
    cr = c == '\r';
    // Blanks past the 256th of a run are dropped; any other byte, a CR included, restarts the
    // count.
    if (c == ' ' && ++blanks > kMaxBlankRun) continue;
    if (c != ' ') blanks = 0;
    if (!cr) keep(c);
  }
}

void FdReplyWriter::WriteLine(std::string_view utf8) {
  std::string out(utf8);
  out += "\r\n";
  std::lock_guard lock(mutex_);
  const char* p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    const ssize_t n = write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(1);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

LineSource& StdinLines() {
  static auto* source = new FdLineSource(STDIN_FILENO);
  return *source;
}

ReplySink& StdoutReplies() {
  static auto* writer = new FdReplyWriter(STDOUT_FILENO);
  return *writer;
}

void IgnoreSigpipe() { std::signal(SIGPIPE, SIG_IGN); }

void ExitProcess(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace tessel::platform
