/*
 * Writes diagnostic files at folder/name with POSIX calls, checking the cap before opening and
 * again against the file's current length; text is converted from code page 1250 to UTF-8 first.
 */
#include "platform/dump_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/text_encoding.h"

namespace tessel::platform {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteDumpBytes(std::string_view folder, std::string_view name, std::string_view bytes, DumpWrite how,
                    std::size_t cap) {
  // Checking oversized bytes first means no file is touched for them, and cap - bytes.size() below
  // cannot wrap.
  if (folder.empty() || name.empty() || bytes.size() > cap) return false;
  std::string path(folder);
  if (path.back() != '/') path += '/';
  path += name;
  // Not truncated on opening, so a dropped write leaves the file as it was;
  // non-blocking, so a pipe of that name cannot hang the engine.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (how == DumpWrite::kAppend ? O_APPEND : 0);
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) return false;
  struct stat st {};
  // Only a regular file is written; a directory, pipe or device of that name is closed untouched.
  bool written = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (written) {
    // Replacing counts nothing already held, as truncation comes only after the check passes; with
    // a cap of 1,048,576, a 1,000,000-byte file takes an appended 48,576 bytes but not 48,577.
    const std::size_t kept = how == DumpWrite::kAppend ? static_cast<std::size_t>(st.st_size) : 0;
    written = kept <= cap - bytes.size() &&
              (how == DumpWrite::kAppend || ftruncate(fd, 0) == 0) && WriteAll(fd, bytes);
  }
  return close(fd) == 0 && written;
}

bool WriteDumpText(std::string_view folder, std::string_view name, std::string_view text, DumpWrite how,
                   std::size_t cap) {
  if (folder.empty()) return false;
  return WriteDumpBytes(folder, name, Cp1250ToUtf8(text), how, cap);
}

}  // namespace tessel::platform
