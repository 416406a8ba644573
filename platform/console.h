// The console: command lines in, reply lines out.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::platform {

// Where command lines come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its LF and without one trailing CR; false at the end
  // of input. A last line without LF still counts.
  virtual bool ReadLine(std::string& line) = 0;
};

// What a line keeps of itself. A command reads at most 255 characters after
// its word (9 letters at most) and the blanks that follow the word, and "done"
// is compared whole; so runs of blanks cut to 256 and the first 1,024 bytes
// answer as the whole line would.
constexpr std::size_t kMaxLineBytes = 1024;
constexpr std::size_t kMaxBlankRun = 256;

// Lines from a file descriptor (standard input: 0), cut as above: a line of
// any length costs time in proportion to it and no more memory.
class FdLineSource : public LineSource {
 public:
  explicit FdLineSource(int fd) : fd_(fd), chunk_(kChunkBytes) {}
  bool ReadLine(std::string& line) override;

 private:
  static constexpr std::size_t kChunkBytes = 65536;
  // False at the end of input.
  bool Fill();

  int fd_;
  std::vector<char> chunk_;  // the last read; bytes from pos_ on are not yet taken
  std::size_t pos_ = 0, len_ = 0;
  bool at_end_ = false;
};

// Where reply lines go: each one UTF-8, already cut to its length, without
// its line end. Both threads write, so every implementation keeps each line
// whole.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void WriteLine(std::string_view utf8) = 0;
};

constexpr std::size_t kMaxReplyLength = 255;  // characters

// Writes the line with CR LF, in one piece under a lock. The manager reads our
// output: if it is gone (a failed write), there is nobody to answer and the
// process ends with exit code 1.
class FdReplyWriter : public ReplySink {
 public:
  explicit FdReplyWriter(int fd) : fd_(fd) {}
  void WriteLine(std::string_view utf8) override;

 private:
  int fd_;
  std::mutex mutex_;
};

// The process-wide standard streams; never destroyed, so the worker can still
// write while the process ends.
LineSource& StdinLines();
ReplySink& StdoutReplies();

// A write to a closed pipe must fail with an error code, not kill the process.
void IgnoreSigpipe();

// Leaves the process without running static destructors (the worker thread may
// still be waiting on an event).
[[noreturn]] void ExitProcess(int code);

}  // namespace tessel::platform
