/*
 * Runs one fuzz case against the engine process. Each chunk is written to the engine and also fed
 * to a LineSplitter, whose whole lines go to the ProtocolModel. The replies and turns the model
 * owes are matched in order against the engine's stdout lines: owed_ holds what the model expects
 * and heard_ holds what the engine wrote. A mismatch or a missing line sets desynced_, after which
 * the checks that trust the model are skipped. After a chunk that leaves no unfinished line
 * outside a board block, an extra ABOUT acts as a sync point. RunCase puts each run in a fresh
 * scratch folder and then judges the files the engine left there.
 */
#include "tools/protocol_fuzz/runner.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/engine_pipe/engine_pipe.h"

namespace tessel::fuzz {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Indexed by the numeric value of Check, so the entries must stay in the enum's order.
constexpr const char* kCheckNames[kCheckCount] = {"crash", "sanitizer", "stderr",  "hang", "late",
                                                  "illegal", "turn-error", "replies", "exit", "dump"};

// Lines only the reader writes, even while a turn runs: they never end a turn.
constexpr const char* kReaderErrors[] = {
    "ERROR bad coordinates",       "ERROR bad START parameters", "ERROR bad RECTSTART parameters",
    "ERROR unsupported board size", "ERROR opponent's move [",    "ERROR winning move [",
    "ERROR my move [",             "ERROR x,y,who or DONE expected after BOARD",
};

// Any of these anywhere in stderr files the stderr text under the sanitizer check instead of the
// plain stderr check.
constexpr const char* kSanitizerMarks[] = {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                                           "ThreadSanitizer",  "runtime error:", "SUMMARY: "};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Matches by prefix because several reader errors continue with coordinates after the "[".
bool ReaderError(std::string_view line) {
  for (const char* e : kReaderErrors)
    if (StartsWith(line, e)) return true;
  return false;
}

// "x,y" with two decimal numbers.
bool MoveLine(std::string_view line, int& x, int& y) {
  // %n records how many characters sscanf consumed, so trailing text fails the length test. The
  // character test rejects blanks and '+' that %d would skip or accept, so " 3,4" and "3, +4" are
  // not moves.
  int n = 0;
  return std::sscanf(std::string(line).c_str(), "%d,%d%n", &x, &y, &n) == 2 &&
         static_cast<std::size_t>(n) == line.size() && line.find_first_not_of("0123456789,-") == std::string_view::npos;
}

// Well-formed UTF-8: what a client decoding the pipe can read.
bool Utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. C0, C1 and F5 to FF give 0, since they could only
    // start overlong or out-of-range forms.
    const std::size_t n = c < 0x80                ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
    if (n == 0 || i + n > s.size()) return false;
    // Keeps the lead byte's payload bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    uint32_t u = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      u = (u << 6) | (t & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, surrogates and values past U+10FFFF; for
    // example ED A0 80 decodes to 0xD800 and fails. Two-byte overlongs are already excluded by the
    // C2 lower bound.
    if ((n == 3 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))) || (n == 4 && (u < 0x10000 || u > 0x10FFFF)))
      return false;
    i += n;
  }
  return true;
}

// Truncates to whole milliseconds.
int Ms(Clock::duration d) { return static_cast<int>(std::chrono::duration_cast<milliseconds>(d).count()); }

// One case's engine process and model. It writes into the caller's CaseResult, which must outlive
// it.
class Run {
 public:
  Run(const RunOptions& o, CaseResult& r, const std::string& folder)
      : opt_(o), result_(r), engine_(o.engine, folder), model_(o.about) {}

  void Play(const ChunkSource& next);

 private:
  // A disabled check records nothing, but the caller still desyncs or stops as it would otherwise.
  void Fail(Check c, std::string message) {
    if (opt_.Enabled(c)) result_.failures.push_back({c, chunk_, std::move(message)});
  }
  // result_.bytes also receives the sync ABOUT lines, which never appear in result_.chunks.
  void Write(const std::string& bytes) {
    result_.bytes += bytes;
    engine_.Send(bytes);
  }
  // Matches the reader's lines against what the model owes, oldest first.
  bool Match();
  void Owe(const std::vector<std::string>& lines) {
    owed_.insert(owed_.end(), lines.begin(), lines.end());
  }
  bool Feed();
  bool AwaitTurn(int32_t limit_ms);
  bool AwaitOwed();
  // No line within the wait: false, with the engine stopped if it still runs.
  void NoLine(const char* what, Check check);
  void Finish();

  const RunOptions& opt_;
  CaseResult& result_;
  enginepipe::EngineProcess engine_;
  ProtocolModel model_;
  LineSplitter split_;
  std::deque<std::string> owed_, heard_;
  Clock::time_point turn_start_;
  int chunk_ = -1;
  bool desynced_ = false;   // the model no longer knows the engine's state
  bool stopped_ = false;    // we killed the engine
};

// Stops at the first difference and leaves both fronts in place. When either queue runs out it
// returns true and keeps the rest for later lines.
bool Run::Match() {
  while (!owed_.empty() && !heard_.empty()) {
    if (owed_.front() != heard_.front()) {
      Fail(Check::kReplies, "expected \"" + Escape(owed_.front()) + "\", got \"" + Escape(heard_.front()) + "\"");
      desynced_ = true;
      return false;
    }
    owed_.pop_front();
    heard_.pop_front();
  }
  return true;
}

// If the engine has already exited, nothing is reported here; Finish judges its exit code.
void Run::NoLine(const char* what, Check check) {
  desynced_ = true;
  if (engine_.Wait(milliseconds(50))) return;  // it ended: Finish judges how
  stopped_ = true;                             // Wait has killed it
  Fail(check, what);
}

// With limit 1000, tolerance 500 and grace 5000, an answer up to 1500 ms counts as on time, and
// reading gives up at 6500 ms. A limit of zero or below counts as 0.
bool Run::AwaitTurn(int32_t limit_ms) {
  const Clock::time_point deadline = turn_start_ + milliseconds(std::max(limit_ms, 0) + opt_.tolerance_ms);
  const Clock::time_point give_up = deadline + milliseconds(opt_.grace_ms);
  for (;;) {
    // Each read waits only for the time left until give_up, never less than zero.
    const auto line = engine_.ReadLine(std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(give_up - Clock::now())));
    if (!line) {
      const std::string what = "no answer to a turn within " + std::to_string(Ms(Clock::now() - turn_start_)) +
                               " ms (limit " + std::to_string(limit_ms) + " ms)";
      NoLine(what.c_str(), Check::kLate);
      return false;
    }
    // The reader's lines before the turn's command come first.
    if (!owed_.empty()) {
      heard_.push_back(*line);
      if (!Match()) return false;
      continue;
    }
    // MESSAGE lines may come during a turn and never answer it; only their encoding is checked.
    if (StartsWith(*line, "MESSAGE")) {
      if (!Utf8(*line)) Fail(Check::kReplies, "a MESSAGE line that is not UTF-8: \"" + Escape(*line) + "\"");
      continue;
    }
    int x = 0, y = 0;
    const bool move = MoveLine(*line, x, y);
    // Nothing is owed here, so Match keeps the stray line in heard_. It then fails against the
    // next owed line, or it is reported as unexpected in Finish.
    if (!move && (!StartsWith(*line, "ERROR") || ReaderError(*line))) {
      heard_.push_back(*line);
      if (!Match()) return false;
      continue;
    }
    const Clock::time_point end = Clock::now();
    const int took = Ms(end - turn_start_);
    ++result_.turns;
    result_.longest_turn_ms = std::max(result_.longest_turn_ms, took);
    if (end > deadline)
      Fail(Check::kLate, "turn answered in " + std::to_string(took) + " ms, limit " + std::to_string(limit_ms) + " ms");
    // A second turn started by the same chunk is timed from this answer.
    turn_start_ = end;  // a turn started by a later line of the chunk waited for this one
    // An illegal move stops the case and marks the model as untrusted. A wrong error line is
    // reported, but the case goes on.
    const std::string wrong = move ? model_.TurnMoved(x, y) : model_.TurnFailed(*line);
    if (wrong.empty()) return true;
    Fail(move ? Check::kIllegal : Check::kTurnError, wrong);
    if (move) desynced_ = true;
    return !move;
  }
}

// Each line gets hang_ms on its own, so the total wait can exceed it.
bool Run::AwaitOwed() {
  while (!owed_.empty()) {
    const auto line = engine_.ReadLine(milliseconds(opt_.hang_ms));
    if (!line) {
      NoLine(("no reply within " + std::to_string(opt_.hang_ms) + " ms; owed \"" + Escape(owed_.front()) + "\"").c_str(),
             Check::kHang);
      return false;
    }
    heard_.push_back(*line);
    if (!Match()) return false;
  }
  return true;
}

// Hands the model every whole line written so far; false when the case must stop.
bool Run::Feed() {
  // Returns at "end" even with lines still buffered; Play then sees model_.Ended() and stops.
  std::string line;
  while (split_.Next(line)) {
    const LineOutcome o = model_.Line(line);
    Owe(o.replies);
    if (!Match()) return false;
    if (o.turn && !AwaitTurn(o.limit_ms)) return false;
    if (o.ends) return true;
  }
  return true;
}

void Run::Play(const ChunkSource& next) {
  // The engine is ready once it answers; its start-up is no turn's time.
  Write("ABOUT\n");
  // The first ABOUT is owed directly and never reaches the splitter or the model.
  Owe({model_.About()});
  if (!AwaitOwed()) return Finish();
  for (;;) {
    // The source sees the model only after every earlier line has been answered.
    std::optional<std::string> chunk = next(model_);
    if (!chunk) break;
    chunk_ = static_cast<int>(result_.chunks.size());
    result_.chunks.push_back(*chunk);
    turn_start_ = Clock::now();
    Write(*chunk);
    split_.Feed(*chunk);
    if (!Feed()) return Finish();
    if (model_.Ended()) break;
    // Everything before it is answered once the reader answers this.
    if (!model_.InBoardBlock() && !split_.Pending()) {
      Write("ABOUT\n");
      split_.Feed("ABOUT\n");
      if (!Feed() || !AwaitOwed()) return Finish();
    }
  }
  // Failures from here on are attributed to no chunk (-1).
  chunk_ = -1;
  Finish();
}

void Run::Finish() {
  engine_.CloseInput();
  // The leftover partial line is fed to the model only while the model still matches the engine.
  if (!model_.Ended() && !desynced_) {
    // The end of input also ends an unfinished line, which is then a command.
    split_.Close();
    turn_start_ = Clock::now();
    if (Feed()) model_.Close();
  }
  // A desynced engine also gets the grace time to leave.
  const int exit_ms = desynced_ ? opt_.exit_ms + opt_.grace_ms : opt_.exit_ms;
  const Clock::time_point closed = Clock::now();
  const std::optional<int> code = engine_.Wait(milliseconds(exit_ms));
  // A desynced engine still running is not reported as an exit failure.
  if (!code) {
    if (!desynced_)
      Fail(Check::kExit, "still running " + std::to_string(Ms(Clock::now() - closed)) +
                           " ms after \"end\" or the end of input");
  } else if (*code != 0 && !stopped_) {
    // Codes above 128 are read as 128 plus a signal number, so 137 becomes signal 9.
    Fail(Check::kCrash, *code > 128 ? "killed by signal " + std::to_string(*code - 128)
                                    : "exit code " + std::to_string(*code));
  }
  // Drains output without waiting. A line left after matching is an extra reply, and an owed line
  // with nothing heard is a missing one; a mismatch has already been reported by Match.
  if (code && !desynced_) {
    while (const auto line = engine_.ReadLine(milliseconds(0))) heard_.push_back(*line);
    if (Match() && !heard_.empty()) Fail(Check::kReplies, "unexpected \"" + Escape(heard_.front()) + "\" at the end");
    if (!owed_.empty() && heard_.empty()) Fail(Check::kReplies, "missing \"" + Escape(owed_.front()) + "\" at the end");
  }
  result_.dumps_allowed = model_.DumpsAllowed();
  result_.output = engine_.Stdout();
  const std::string& err = engine_.Stderr();
  if (!err.empty()) {
    bool sanitizer = false;
    for (const char* mark : kSanitizerMarks) sanitizer = sanitizer || err.find(mark) != std::string::npos;
    // The stderr text is cut to 2000 bytes in the message.
    Fail(sanitizer ? Check::kSanitizer : Check::kStderr, err.size() > 2000 ? err.substr(0, 2000) + "..." : err);
  }
}

}  // namespace

// Indexes the name table directly, so c must be a declared Check.
const char* CheckName(Check c) { return kCheckNames[static_cast<int>(c)]; }

// Exact, case-sensitive comparison.
std::optional<Check> CheckByName(std::string_view name) {
  for (int i = 0; i < kCheckCount; ++i)
    if (name == kCheckNames[i]) return static_cast<Check>(i);
  return std::nullopt;
}

CaseResult RunCase(const RunOptions& options, const ChunkSource& next) {
  namespace fs = std::filesystem;
  CaseResult result;
  std::string pattern = options.scratch_root + "/fuzz-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so pattern becomes the new folder's path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  const fs::path dumps = fs::path(pattern) / kDumpFolder;
  // Created beforehand, so a turn allowed to dump finds the folder there.
  fs::create_directory(dumps);
  const Clock::time_point start = Clock::now();
  {
    // Run lives only in this block, so it is gone before the folder is listed and removed.
    Run run(options, result, pattern);
    run.Play(next);
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Returns a reference to the stored content; callers read it at once, before the next
  // emplace_back can move it.
  const auto keep = [&](const fs::path& path, const std::string& name) -> const std::string& {
    std::ifstream f(path, std::ios::binary);
    result.files.emplace_back(name, std::string(std::istreambuf_iterator<char>(f), {}));
    return result.files.back().second;
  };
  std::string written, misplaced;
  // Every entry except the dumps folder counts as written by the engine.
  for (const auto& entry : fs::directory_iterator(pattern)) {
    if (entry.path() == dumps && entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    written += (written.empty() ? "" : ", ") + name;
    keep(entry.path(), name);
  }
  for (const auto& entry : fs::directory_iterator(dumps)) {
    const std::string name = entry.path().filename().string();
    const bool known = std::find(std::begin(kDumpFiles), std::end(kDumpFiles), name) != std::end(kDumpFiles);
    const std::size_t size =
        entry.is_regular_file() ? keep(entry.path(), std::string(kDumpFolder) + "/" + name).size() : 0;
    // A dump is misplaced if no turn allowed dumps, its name is not in kDumpFiles, it is not a
    // regular file, or it exceeds the 1 MiB cap. A 2 MiB hiba.txt is misplaced even when dumps are
    // allowed.
    if (!result.dumps_allowed || !known || !entry.is_regular_file() || size > kDumpFileCap)
      misplaced += (misplaced.empty() ? "" : ", ") + name + " (" + std::to_string(size) + " bytes)";
  }
  if (options.Enabled(Check::kDump)) {
    if (!written.empty())
      result.failures.push_back({Check::kDump, -1, "files left in the working folder: " + written});
    if (!misplaced.empty())
      result.failures.push_back({Check::kDump, -1,
                                 std::string("files in ") + kDumpFolder + "/ that no turn may write there: " +
                                     misplaced});
  }
  // Removed only after every file's content has been copied into the result.
  fs::remove_all(pattern);
  return result;
}

// Ignores the model; the counter i, captured by reference, advances on each call.
CaseResult RunChunks(const RunOptions& options, const std::vector<std::string>& chunks) {
  std::size_t i = 0;
  return RunCase(options, [&](const ProtocolModel&) -> std::optional<std::string> {
    if (i == chunks.size()) return std::nullopt;
    return chunks[i++];
  });
}

// Quotes become \x27 and \x22, so the output holds no quote characters. Bytes below 32 or above
// 126 become lowercase \xHH.
std::string Escape(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\x27"; break;
      case '"': out += "\\x22"; break;
      default:
        if (c < 32 || c >= 127) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// A trailing lone backslash is kept, and a \x without two following characters yields a literal x.
// Any other escaped character, such as a backslash, stands for itself, so Escape's output comes
// back unchanged.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

}  // namespace tessel::fuzz
