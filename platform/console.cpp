#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/text_encoding.h"

namespace tessel::platform {

bool FdLineSource::ReadLine(std::string& line) {
  for (;;) {
    const std::size_t lf = buffer_.find('\n', start_);
    if (lf != std::string::npos || (at_end_ && start_ < buffer_.size())) {
      const std::size_t end = lf == std::string::npos ? buffer_.size() : lf;
      line.assign(buffer_, start_, end - start_);
      start_ = lf == std::string::npos ? buffer_.size() : lf + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (at_end_) return false;
    // Keep only the unfinished line before reading more.
    buffer_.erase(0, start_);
    start_ = 0;
    char chunk[65536];
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      at_end_ = true;
    }
  }
}

void FdReplyWriter::WriteLine(std::string_view text) {
  std::string out = Cp1250ToUtf8(text.substr(0, kMaxReplyLength));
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
