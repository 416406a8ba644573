// The Linux layer: events, the worker's stack, the console, the hooks, the
// text encoding and the diagnostic files.
#include <gtest/gtest.h>
#include <iconv.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dump_files.h"
#include "platform/event.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"
#include "platform/thread.h"
#include "platform/window_hooks.h"
#include "support/scratch_folder.h"

namespace tessel::platform {
namespace {

using namespace std::chrono_literals;
using Reset = Event::ResetMode;

// An automatic event stays set until one Wait consumes it, and each Set releases one waiter.
TEST(Event, AutomaticEventReleasesOneWaitAndClears) {
  Event e(Reset::kAutomatic, false);
  EXPECT_FALSE(e.IsSignalled());
  e.Set();  // no waiter yet: stays pending
  e.Wait();
  EXPECT_FALSE(e.IsSignalled());
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i) waiters.emplace_back([&] { e.Wait(); ++woken; });
  e.Set();
  while (woken < 1) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(woken, 1);
  // The second Set releases the remaining waiter, so both joins return.
  e.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 2);
}

// A manual event starts set here and Wait does not clear it. Only Reset does, and then one Set
// releases all three waiters.
TEST(Event, ManualEventStaysSignalledUntilReset) {
  Event e(Reset::kManual, true);
  e.Wait();
  e.Wait();
  EXPECT_TRUE(e.IsSignalled());
  e.Reset();
  EXPECT_FALSE(e.IsSignalled());
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { e.Wait(); ++woken; });
  e.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 3);
}

TEST(Thread, WorkerGetsTheRequestedStack) {
  std::promise<std::size_t> size;
  // The thread is detached, so the promise is the only way its stack size reaches the test.
  StartDetachedThread(
      [&] {
        pthread_attr_t attr;
        std::size_t bytes = 0;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &bytes);
        pthread_attr_destroy(&attr);
        size.set_value(bytes);
      },
      kWorkerStackBytes);
  // At least 64 MiB, which is 64 << 20 bytes.
  EXPECT_GE(size.get_future().get(), std::size_t{64} << 20);
}

// Owns both ends of a pipe, with -1 marking an end already closed so the destructor skips it.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  std::string ReadAll() {
    // The write end is closed first so that read returns 0 at the end of the data instead of
    // blocking.
    close(fd[1]);
    fd[1] = -1;
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }
  int fd[2] = {-1, -1};
};

// Each line goes out byte for byte with CR LF appended, so an empty line is a bare CR LF and UTF-8
// passes unchanged.
TEST(ReplyWriter, WritesEachLineAsItIsWithCrLf) {
  Pipe p;
  FdReplyWriter writer(p.fd[1]);
  writer.WriteLine("OK");
  writer.WriteLine("");
  writer.WriteLine("MESSAGE Szint: 1 \xC3\x89rt\xC3\xA9k:    0.000");
  EXPECT_EQ(p.ReadAll(), "OK\r\n\r\nMESSAGE Szint: 1 \xC3\x89rt\xC3\xA9k:    0.000\r\n");
}

TEST(ReplyWriter, LinesFromTwoThreadsNeverMix) {
  Pipe p;
  FdReplyWriter writer(p.fd[1]);
  std::string all;
  // The pipe is drained while the writers run, so a full pipe buffer cannot block them.
  std::thread drain([&] {
    char buf[4096];
    for (ssize_t n; (n = read(p.fd[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  });
  auto write_many = [&](char c) {
    for (int i = 0; i < 2000; ++i) writer.WriteLine(std::string(200, c));
  };
  std::thread a(write_many, 'a'), b(write_many, 'b');
  a.join();
  b.join();
  // Closing the write end lets the drain's read return 0 and end.
  close(p.fd[1]);
  p.fd[1] = -1;
  drain.join();
  // Each line is 200 letters plus CR LF, so 4000 lines make 4000 × 202 bytes. A line mixing the
  // two writers would break the fixed 202-byte records checked below.
  ASSERT_EQ(all.size(), 4000u * 202);
  for (std::size_t at = 0; at < all.size(); at += 202) {
    ASSERT_EQ(all.substr(at + 200, 2), "\r\n") << at;
    ASSERT_EQ(all.find_first_not_of(all[at], at), at + 200) << at;
  }
}

// Writes the input to the reader in pieces of the given size, as a manager
// would, and collects every line.
std::vector<std::string> ReadAllLines(const std::string& input, std::size_t piece, std::size_t* most_capacity = nullptr) {
  Pipe p;
  std::thread feeder([&] {
    for (std::size_t at = 0; at < input.size(); at += piece) {
      const std::size_t n = std::min(piece, input.size() - at);
      // A failed ASSERT here returns only from the feeder lambda, not from the test.
      ASSERT_EQ(write(p.fd[1], input.data() + at, n), static_cast<ssize_t>(n));
    }
    close(p.fd[1]);
    p.fd[1] = -1;
  });
  FdLineSource source(p.fd[0]);
  std::vector<std::string> lines;
  std::string line;
  while (source.ReadLine(line)) {
    lines.push_back(line);
    if (most_capacity != nullptr) *most_capacity = std::max(*most_capacity, line.capacity());
  }
  feeder.join();
  // After the end of input, ReadLine keeps returning false.
  EXPECT_FALSE(source.ReadLine(line));
  return lines;
}

TEST(LineReader, SplitsAtLineFeedAndDropsOneTrailingCr) {
  // Only a line feed ends a line, and only one CR right before it is dropped, so "mid\rdle\r\r\n"
  // keeps "mid\rdle\r". The final "last\r" has no line feed, yet it is returned with its CR
  // dropped.
  const std::string input = "start 20\r\nabout\n\r\n\nmid\rdle\r\r\n" + std::string(1024, 'z') + "\r\nlast\r";
  EXPECT_EQ(ReadAllLines(input, 7),
            (std::vector<std::string>{"start 20", "about", "", "", "mid\rdle\r", std::string(1024, 'z'), "last"}));
}

// A line keeps what a command can read of it: runs of blanks cut to 256 and
// the first 1,024 bytes. However long the line, the reader's memory stays
// that of one such line, and the next line reads whole.
TEST(LineReader, LongLinesKeepWhatACommandReads) {
  const std::string blanks(1000, ' ');
  // 64 MiB of trailing data, far beyond the kept length.
  const std::string huge = "turn" + blanks + "3,4" + std::string(std::size_t{64} << 20, 'q');
  const std::string input = std::string(2000, 'z') + "\r\n" + "a" + blanks + "b" + blanks + "\n" + huge +
                            "\r\n" + std::string(1023, 'y') + "\r\r\n" + "about\n";
  std::size_t most_capacity = 0;
  const std::vector<std::string> lines = ReadAllLines(input, 65521, &most_capacity);
  const std::string kept(256, ' ');
  const std::string turn = "turn" + kept + "3,4";
  // 2000 'z' keep 1024, and each run of 1000 blanks keeps 256. The "turn" line keeps its command
  // and coordinates and is filled with 'q' up to kMaxLineBytes. 1023 'y' plus one CR is exactly
  // 1024 bytes, so that CR stays.
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(1024, 'z'), "a" + kept + "b" + kept,
                                             turn + std::string(kMaxLineBytes - turn.size(), 'q'),
                                             std::string(1023, 'y') + "\r", "about"}));
  EXPECT_LT(most_capacity, 2 * kMaxLineBytes);
}

TEST(MessageBox, HookCapturesTheTextsAndReturnsAtOnce) {
  std::vector<std::string> texts;
  // The previous hook is kept and put back, so later tests see the original behaviour.
  const MessageBoxHook previous =
      SetMessageBoxHook([&](std::string_view text, MessageKind) { texts.emplace_back(text); });
  ShowMessageBox("File open error !");
  ShowMessageBox("Sorry, I can not fit an opening.", MessageKind::kInformation);
  SetMessageBoxHook(previous);
  EXPECT_EQ(texts, (std::vector<std::string>{"File open error !", "Sorry, I can not fit an opening."}));
}

TEST(MessageBox, StandardErrorGetsOneReadableLine) {
  // "\r\n" and a lone "\n" each become one space, code page 1250 text becomes UTF-8, and 0x80
  // becomes the euro sign. The kind picks the prefix, and one newline ends the line.
  EXPECT_EQ(MessageBoxLine("Range check error in \"Game\" function.\r\n401", MessageKind::kError),
            "tessel error: Range check error in \"Game\" function. 401\n");
  EXPECT_EQ(MessageBoxLine("A t\xE1" "bla mell\xE9 fog l\xE9pni !\n\x80", MessageKind::kInformation),
            "tessel information: A t\xC3\xA1" "bla mell\xC3\xA9 fog l\xC3\xA9pni ! \xE2\x82\xAC\n");
}

TEST(Cp1250ToUtf8, HungarianLettersAndUndefinedBytes) {
  EXPECT_EQ(Cp1250ToUtf8("Sz\xE9l\xE9s\xEDt\xE9s M\xE9lyit \xC1ll\xE1ssz\xE1m \xD5\xF5\xDB\xFB"),
            "Sz\xC3\xA9l\xC3\xA9s\xC3\xADt\xC3\xA9s M\xC3\xA9lyit \xC3\x81ll\xC3\xA1ssz\xC3\xA1m "
            "\xC5\x90\xC5\x91\xC5\xB0\xC5\xB1");
  // The length is given because the text starts with a zero byte. 0x00 and 0x7F pass through, and
  // each of the five undefined bytes becomes the same three-byte replacement sequence.
  EXPECT_EQ(Cp1250ToUtf8(std::string("\x00\x7F\x80\x81\x83\x88\x90\x98\xFF", 9)),
            std::string("\x00\x7F", 2) + "\xE2\x82\xAC" +
                "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" + "\xCB\x99");
}

// A cut counts characters, and a character is never split.
TEST(CutUtf8, KeepsWholeCharacters) {
  const std::string e = "\xC3\xA9", o = "\xC5\x91", euro = "\xE2\x82\xAC";
  const struct {
    std::string text;
    std::size_t max_chars;
    std::string kept;
  } cases[] = {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {e + o + euro, 3, e + o + euro},
      {e + o + euro + "x", 3, e + o + euro},
      {"ab" + euro, 2, "ab"},
      {e + o, 1, e},
      {e, 0, ""},
  };
  // Zero characters keep nothing. "ab" plus the three-byte euro cut at 2 keeps just "ab".
  for (const auto& c : cases) EXPECT_EQ(CutUtf8(c.text, c.max_chars), c.kept) << c.text << " " << c.max_chars;
}

// Every byte against the C library's own converter, where it has one.
TEST(Cp1250ToUtf8, AgreesWithTheSystemConverterOnEveryDefinedByte) {
  iconv_t cd = iconv_open("UTF-8", "CP1250");
  // Without a CP1250 converter in iconv there is nothing to compare, so the test is skipped.
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1250 converter on this system";
  int compared = 0;
  // 0x20 to 0xFF is 224 bytes, each converted on its own.
  for (int b = 0x20; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    // The converter's shift state is reset before each byte, so no byte depends on the one before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
      // A byte iconv refuses must give the replacement sequence here.
      EXPECT_EQ(Cp1250ToUtf8(std::string(1, in[0])), "\xEF\xBF\xBD") << std::hex << b;
      continue;
    }
    EXPECT_EQ(Cp1250ToUtf8(std::string(1, in[0])), std::string(out, sizeof out - out_left)) << std::hex << b;
    ++compared;
  }
  iconv_close(cd);
  // Exactly five of the 224 bytes are undefined, so 219 are compared.
  EXPECT_EQ(compared, 224 - 5);
}

TEST(WindowHooks, DoNothingUntilInstalled) {
  // Before any hook is installed these calls must return without effect.
  ProcessPendingMessages();
  SetScreenCursor(Cursor::kHourglass);
  int pumped = 0;
  std::vector<Cursor> cursors;
  auto old_pump = SetPendingMessagesHook([&] { ++pumped; });
  auto old_cursor = SetCursorHook([&](Cursor c) { cursors.push_back(c); });
  ProcessPendingMessages();
  SetScreenCursor(Cursor::kHourglass);
  SetScreenCursor(Cursor::kArrow);
  SetPendingMessagesHook(old_pump);
  SetCursorHook(old_cursor);
  ProcessPendingMessages();
  // One pump: the calls before installing and after restoring reach no hook.
  EXPECT_EQ(pumped, 1);
  EXPECT_EQ(cursors, (std::vector<Cursor>{Cursor::kHourglass, Cursor::kArrow}));
}

TEST(Clock, CounterIsNanosecondsOfTheSteadyClock) {
  EXPECT_EQ(kHighResFrequency, 1000000000);
  const int64_t a = HighResCounter();
  std::this_thread::sleep_for(20ms);
  const int64_t b = HighResCounter();
  // 20 ms of sleep is at least 20,000,000 ns. The upper bound only excludes a wrong unit.
  EXPECT_GE(b - a, 20000000);
  EXPECT_LT(b - a, 20 * kHighResFrequency);
  const double seconds = SecondsSince(a);
  EXPECT_GE(seconds, 0.02);
  EXPECT_LT(seconds, 20.0);
}

TEST(Clock, DateTimeCanBePinned) {
  const DateTime now = LocalDateTime();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  // Pinning fixes both the local and the UTC reading, as the minute and millisecond show.
  // std::nullopt returns to the real clock.
  SetFixedDateTime(DateTime{2026, 3, 14, 9, 5, 7, 250});
  EXPECT_EQ(LocalDateTime().minute, 5);
  EXPECT_EQ(UtcDateTime().millisecond, 250);
  SetFixedDateTime(std::nullopt);
  EXPECT_GE(UtcDateTime().year, 2024);
}

TEST(Files, ExistsOnlyForFiles) {
  EXPECT_TRUE(FileExists(TESSEL_EXE));
  // A folder is not a file, even though it exists.
  EXPECT_FALSE(FileExists(ExecutableFolder()));
  EXPECT_FALSE(FileExists(ExecutableFolder() + "no such file"));
}

// One folder, one sequence of writes with a cap of 10 bytes: each step's
// result and the file it leaves.
TEST(DumpFiles, WrittenOnlyIntoANamedFolderAndNeverPastTheCap) {
  const test::ScratchFolder scratch;
  const std::string folder = scratch.path();
  const std::string unslashed = folder.substr(0, folder.size() - 1);
  // A FIFO with no reader, to check that a write into it returns instead of blocking.
  ASSERT_EQ(mkfifo((folder + "pipe").c_str(), 0600), 0);
  { std::ofstream(folder + "plain") << "x"; }
  struct Step {
    std::string folder;
    const char* name;
    std::string text;
    DumpWrite how;
    bool written;
    const char* after;  // the file's content afterwards; nullptr: no such file
  };
  const Step steps[] = {
      {"", "log", "abc", DumpWrite::kAppend, false, nullptr},  // no folder named
      {folder + "missing/", "log", "abc", DumpWrite::kAppend, false, nullptr},
      {folder + "plain/", "log", "abc", DumpWrite::kAppend, false, nullptr},  // a file, not a folder
      {folder, "log", "abcd", DumpWrite::kAppend, true, "abcd"},
      {unslashed, "log", "efghij", DumpWrite::kAppend, true, "abcdefghij"},  // exactly the cap
      {folder, "log", "k", DumpWrite::kAppend, false, "abcdefghij"},         // one byte past it: dropped
      {folder, "big", "0123456789a", DumpWrite::kAppend, false, nullptr},    // never even created
      {folder, "log", "0123456789a", DumpWrite::kReplace, false, "abcdefghij"},
      {folder, "log", "xyz", DumpWrite::kReplace, true, "xyz"},
      {folder, "log", "\xC9rt\xE9k!", DumpWrite::kAppend, false, "xyz"},  // 6 characters, 8 bytes in UTF-8
      {folder, "log", "\xC9rt", DumpWrite::kAppend, true, "xyz\xC3\x89rt"},
      {folder, "pipe", "abc", DumpWrite::kAppend, false, nullptr},  // no reader: must not hang
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.folder + " " + s.name + " " + s.text);
    // The last argument is the cap. A write that would take the file past 10 bytes writes nothing,
    // even in replace mode, and the file keeps its old content. Text is measured after conversion
    // to UTF-8: "xyz" plus 8 bytes is 11 and refused, while "xyz" plus 4 is 7 and written. A
    // folder without its trailing slash is accepted.
    EXPECT_EQ(WriteDumpText(s.folder, s.name, s.text, s.how, 10), s.written);
    // Opening a FIFO for reading would block until a writer appears.
    if (std::string_view(s.name) == "pipe") continue;  // reading it would wait for a writer
    // Joins folder and name the same way for a folder with or without its slash.
    std::ifstream in(s.folder + (s.folder.empty() || s.folder.back() == '/' ? "" : "/") + s.name, std::ios::binary);
    if (s.after == nullptr) {
      EXPECT_FALSE(in.is_open());
    } else {
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), s.after);
    }
  }
}

// Preparing a table changes only where its memory comes from: what it held,
// written before or never written, reads the same after, whole huge pages
// inside it or not.
TEST(Memory, PreparedTableKeepsItsContents) {
  // Static, so it starts zeroed. The starts and the size minus start minus 3 leave both ends of
  // the prepared range off page boundaries.
  static unsigned char table[5 << 20];  // more than two huge pages, at any alignment
  const size_t starts[] = {0, 1, 4095, 4096 + 17};
  // One marker every 4099 bytes, and every other byte stays 0, so any change anywhere shows.
  for (size_t i = 0; i < sizeof table; i += 4099) table[i] = static_cast<unsigned char>(i / 4099 + 1);
  for (size_t start : starts) {
    PrepareLargeTable(table + start, sizeof table - start - 3);
    size_t changed = 0;
    for (size_t i = 0; i < sizeof table; ++i)
      changed += table[i] != (i % 4099 == 0 ? static_cast<unsigned char>(i / 4099 + 1) : 0);
    EXPECT_EQ(changed, 0u) << "from " << start;
  }
  // A zero length must leave the table as it is, the first marker included.
  PrepareLargeTable(table + 10, 0);
  EXPECT_EQ(table[0], 1);
}

}  // namespace
}  // namespace tessel::platform
