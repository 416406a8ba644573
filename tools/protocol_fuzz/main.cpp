// protocol_fuzz: a hostile manager for the engine executable. Runs seeded
// random cases and reports, per check, every case that fails, with the input
// that reproduces it (shrunk while the budget lasts).
//
//   protocol_fuzz [--engine PATH] [--seed N] [--cases N] [--case K] [--seconds S]
//                 [--steps N] [--max-turn-ms N] [--tolerance-ms N] [--grace-ms N]
//                 [--hang-ms N] [--exit-ms N] [--checks a,b | --skip a,b]
//                 [--shrink-seconds N] [--out DIR] [--replay FILE] [--verbose]
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/engine_pipe/engine_pipe.h"
#include "tools/protocol_fuzz/generator.h"
#include "tools/protocol_fuzz/runner.h"

namespace tessel::fuzz {
namespace {

using Clock = std::chrono::steady_clock;

// Settings for one fuzzing run. run goes to every RunCase and RunChunks call and gen to every
// CaseGenerator. only_case is -1 unless --case is given. shrink_seconds is one budget shared by
// every failure in the run, not a budget per failure.
struct Options {
  RunOptions run;
  GenOptions gen;
  uint64_t seed = 1;
  int cases = 20;
  int only_case = -1;
  double seconds = 0;  // 0: no limit
  double shrink_seconds = 120;
  std::string out_dir;
  std::string replay;
  bool verbose = false;
};

constexpr const char* kUsage =
    "usage: protocol_fuzz [--engine PATH] [--seed N] [--cases N] [--case K] [--seconds S]\n"
    "  [--steps N] [--max-turn-ms N] [--tolerance-ms N] [--grace-ms N] [--hang-ms N]\n"
    "  [--exit-ms N] [--checks a,b | --skip a,b] [--shrink-seconds N] [--out DIR]\n"
    "  [--replay FILE] [--verbose]\n"
    "checks: crash sanitizer stderr hang late illegal turn-error replies exit dump\n";

[[noreturn]] void Usage(const std::string& error) {
  std::cerr << "protocol_fuzz: " << error << "\n" << kUsage;
  std::exit(2);
}

// --checks (on) first turns every check off and then turns on only the listed ones; --skip turns
// off only the listed ones. Flags apply in the order given, so a later --checks wipes an earlier
// --skip. An unknown name exits through Usage with status 2.
void SetChecks(RunOptions& run, const std::string& list, bool on) {
  if (on)
    for (bool& e : run.enabled) e = false;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    const auto check = CheckByName(name);
    if (!check) Usage("unknown check \"" + name + "\"");
    run.enabled[static_cast<int>(*check)] = on;
  }
}

// The engine defaults to TESSEL_EXE, and scratch folders go under TMPDIR, or under /tmp when
// TMPDIR is unset or empty. Every option that takes a value reads the next argv entry, and a
// missing value is a usage error.
Options Parse(int argc, char** argv) {
  Options o;
  o.run.engine = TESSEL_EXE;
  const char* tmp = std::getenv("TMPDIR");
  o.run.scratch_root = tmp && *tmp ? tmp : "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    // Usage never returns, so the catch branch needs no return value. Numbers are read as long
    // long and then cast to the field's type.
    auto number = [&]() -> long long {
      const std::string v = value();
      try {
        return std::stoll(v);
      } catch (const std::exception&) {
        Usage(a + ": not a number: " + v);
      }
    };
    if (a == "--engine") o.run.engine = value();
    else if (a == "--seed") o.seed = static_cast<uint64_t>(number());
    else if (a == "--cases") o.cases = static_cast<int>(number());
    else if (a == "--case") o.only_case = static_cast<int>(number());
    else if (a == "--seconds") o.seconds = static_cast<double>(number());
    else if (a == "--steps") o.gen.steps = static_cast<int>(number());
    else if (a == "--max-turn-ms") o.gen.max_turn_ms = static_cast<int>(number());
    else if (a == "--tolerance-ms") o.run.tolerance_ms = static_cast<int>(number());
    else if (a == "--grace-ms") o.run.grace_ms = static_cast<int>(number());
    else if (a == "--hang-ms") o.run.hang_ms = static_cast<int>(number());
    else if (a == "--exit-ms") o.run.exit_ms = static_cast<int>(number());
    else if (a == "--checks") SetChecks(o.run, value(), true);
    else if (a == "--skip") SetChecks(o.run, value(), false);
    else if (a == "--shrink-seconds") o.shrink_seconds = static_cast<double>(number());
    else if (a == "--out") o.out_dir = value();
    else if (a == "--replay") o.replay = value();
    else if (a == "--verbose") o.verbose = true;
    else if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else Usage("unknown option " + a);
  }
  // Only these three values are range-checked. A negative tolerance, grace, hang or exit time
  // passes through unchanged.
  if (o.gen.steps < 1 || o.gen.max_turn_ms < 0 || o.cases < 0) Usage("bad numbers");
  // Each run starts in a folder of its own.
  o.run.engine = std::filesystem::absolute(o.run.engine).string();
  return o;
}

// True when at least one failure of the result is of check c. Shrinking uses this to ask whether a
// trial still shows the failure being minimised.
bool HasCheck(const CaseResult& r, Check c) {
  for (const Failure& f : r.failures)
    if (f.check == c) return true;
  return false;
}

// Whole lines, each with its line end; an unfinished tail stays one item.
std::vector<std::string> SplitLines(const std::string& chunk) {
  // Cuts a write into lines that each keep their '\n', so joining the pieces gives the write back
  // byte for byte. For example, "A\nB" gives {"A\n", "B"}, and an empty write gives no items.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < chunk.size()) {
    const std::size_t lf = chunk.find('\n', start);
    const std::size_t end = lf == std::string::npos ? chunk.size() : lf + 1;
    out.push_back(chunk.substr(start, end - start));
    start = end;
  }
  return out;
}

// Delta debugging: drops runs of items while keep() still holds. Item 0 is
// kept when pinned (the case's own time limit: without it turns get 30 s).
template <class Keep>
std::vector<std::string> Shrink(std::vector<std::string> items, bool pin_first, Keep keep, Clock::time_point until) {
  // parts is the granularity. Each pass tries dropping one of parts equal slices, and the first
  // trial that still fails is kept, with parts lowered by one but not below 2. For example, 10
  // items with the first pinned give n = 9, and the slices [1,5) and [5,10) are tried first. The
  // deadline is checked before every trial, so the list returned is the smallest found so far.
  std::size_t parts = 2;
  while (items.size() > (pin_first ? 1u : 0u) && Clock::now() < until) {
    const std::size_t first = pin_first ? 1 : 0;
    const std::size_t n = items.size() - first;
    parts = std::min(parts, n);
    bool smaller = false;
    for (std::size_t p = 0; p < parts && Clock::now() < until; ++p) {
      const std::size_t lo = first + n * p / parts, hi = first + n * (p + 1) / parts;
      std::vector<std::string> trial(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(lo));
      trial.insert(trial.end(), items.begin() + static_cast<std::ptrdiff_t>(hi), items.end());
      if (keep(trial)) {
        items = std::move(trial);
        parts = std::max<std::size_t>(parts - 1, 2);
        smaller = true;
        break;
      }
    }
    if (!smaller) {
      // Slices are already single items and none could go, so no smaller list can be found at this
      // step.
      if (parts >= n) break;
      parts = std::min(n, parts * 2);
    }
  }
  return items;
}

// Each trial is a full engine run through RunChunks. A trial counts only if the same check still
// fails, so the result may no longer show the case's other failures. Writes are dropped first,
// keeping write 0. Then the lines inside each write of several lines are dropped without a pin.
// All of this stops at the one deadline until.
std::vector<std::string> ShrinkCase(const Options& o, const std::vector<std::string>& chunks, Check check,
                                    Clock::time_point until) {
  auto fails = [&](const std::vector<std::string>& trial) { return HasCheck(RunChunks(o.run, trial), check); };
  std::vector<std::string> best = Shrink(chunks, true, fails, until);
  // Then the lines of each write that holds several.
  for (std::size_t i = 0; i < best.size() && Clock::now() < until; ++i) {
    const std::vector<std::string> lines = SplitLines(best[i]);
    if (lines.size() < 2) continue;
    auto keep = [&](const std::vector<std::string>& trial_lines) {
      std::vector<std::string> trial = best;
      // Only write i is rebuilt, from the lines kept. Every other write stays as in best, so each
      // trial changes one write.
      trial[i].clear();
      for (const std::string& l : trial_lines) trial[i] += l;
      return fails(trial);
    };
    std::string joined;
    for (const std::string& l : Shrink(lines, false, keep, until)) joined += l;
    best[i] = joined;
  }
  return best;
}

// On screen, writes over 600 bytes are cut, with their full size shown. The one-pipe shell line
// appears only when all the input is at most 4000 bytes. The saved file has one escaped write per
// line and a leading '#' line, which is the format ReadChunks reads back.
void PrintReproducer(const Options& o, const std::vector<std::string>& chunks, const std::string& label) {
  std::string all;
  std::cout << "  writes (the fuzzer waits for each turn, then sends ABOUT when at a line start):\n";
  for (const std::string& c : chunks) {
    std::cout << "    \"" << (c.size() > 600 ? Escape(c.substr(0, 600)) + "...(" + std::to_string(c.size()) + " bytes)"
                                                 : Escape(c))
              << "\"\n";
    all += c;
  }
  if (all.size() <= 4000) std::cout << "  in one pipe: printf '%b' '" << Escape(all) << "' | " << o.run.engine << "\n";
  if (o.out_dir.empty()) return;
  const std::string path = o.out_dir + "/" + label + ".chunks";
  std::ofstream f(path, std::ios::binary);
  f << "# protocol_fuzz reproducer " << label << "; run: protocol_fuzz --replay " << path << "\n";
  for (const std::string& c : chunks) f << Escape(c) << "\n";
  std::cout << "  saved: " << path << "\n";
}

// Empty lines and lines starting with '#' are skipped. Every other line is unescaped into one
// write, in file order.
std::vector<std::string> ReadChunks(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) Usage("cannot read " + path);
  std::vector<std::string> chunks;
  std::string line;
  while (std::getline(f, line))
    if (!line.empty() && line[0] != '#') chunks.push_back(Unescape(line));
  return chunks;
}

// The engine's "about" line, which the fuzzer uses to keep in step.
std::string LearnAbout(const std::string& engine) {
  // Starts the engine once before any case. The first line it answers to ABOUT is kept in
  // run.about, so that the model expects exactly that line back for every later ABOUT. The wait
  // for the engine to exit after END is not checked.
  enginepipe::EngineProcess p(engine);
  p.Send("ABOUT\nEND\n");
  const auto line = p.ReadLine(std::chrono::seconds(30));
  if (!line) throw std::runtime_error("the engine " + engine + " does not answer ABOUT");
  p.Wait(std::chrono::seconds(10));
  return *line;
}

int Main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  o.run.about = LearnAbout(o.run.engine);
  if (!o.out_dir.empty()) std::filesystem::create_directories(o.out_dir);
  const Clock::time_point start = Clock::now();
  // Each shrink subtracts the wall time it used. Once the budget reaches zero, later failures get
  // unshrunk reproducers.
  double shrink_left = o.shrink_seconds;
  std::map<Check, int> per_check;
  int passed = 0, failed = 0, turns = 0, longest = 0;

  // Adds the result to the totals and prints a summary line when verbose or failed. It then prints
  // every failure, and one reproducer for each distinct check. A case that fails two checks is
  // therefore shrunk twice, each time against its own check.
  auto report = [&](const CaseResult& r, const std::string& label, const std::string& file_label) {
    turns += r.turns;
    longest = std::max(longest, r.longest_turn_ms);
    if (o.verbose || !r.failures.empty())
      std::cout << label << ": " << r.chunks.size() << " writes, " << r.turns << " turns (longest "
                << r.longest_turn_ms << " ms), " << static_cast<int>(r.seconds * 1000) << " ms"
                << (r.failures.empty() ? "" : ", FAILED") << "\n";
    if (r.failures.empty()) {
      ++passed;
      return;
    }
    ++failed;
    std::map<Check, bool> seen;
    if (o.verbose) {
      std::cout << "  input:  \"" << Escape(r.bytes) << "\"\n  output: \"" << Escape(r.output) << "\"\n";
      for (const auto& [name, content] : r.files) std::cout << "  file " << name << ":\n" << content << "\n";
    }
    for (const Failure& f : r.failures) {
      std::cout << "FAIL " << CheckName(f.check) << " " << label << " write " << f.chunk << ": " << f.message << "\n";
      ++per_check[f.check];
    }
    for (const Failure& f : r.failures) {
      if (seen[f.check]) continue;
      seen[f.check] = true;
      std::vector<std::string> chunks = r.chunks;
      const bool shrunk = shrink_left > 0;
      if (shrunk) {
        const Clock::time_point t0 = Clock::now();
        // The remaining budget, in seconds as a double, is turned into a clock deadline for this
        // shrink.
        chunks = ShrinkCase(o, chunks, f.check, t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(shrink_left)));
        shrink_left -= std::chrono::duration<double>(Clock::now() - t0).count();
      }
      std::cout << "reproducer for " << CheckName(f.check) << " (" << label << ", " << chunks.size() << " of "
                << r.chunks.size() << " writes" << (shrunk ? ", shrunk" : "") << "):\n";
      PrintReproducer(o, chunks, file_label + "-" + CheckName(f.check));
    }
    std::cout.flush();
  };

  if (!o.replay.empty()) {
    // Replay runs the saved writes once, as they are, with no generator, and labels the output
    // "replay".
    report(RunChunks(o.run, ReadChunks(o.replay)), o.replay, "replay");
  } else {
    // With --case K only case K runs; otherwise cases 0 to cases-1 run. Each generator is seeded
    // from both seed and k, so any failing case can be rerun alone with the same --seed and
    // --case.
    for (int k = o.only_case >= 0 ? o.only_case : 0; k < (o.only_case >= 0 ? o.only_case + 1 : o.cases); ++k) {
      // The time budget is checked only between cases, so a case in progress is never cut short.
      if (o.seconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() > o.seconds) {
        std::cout << "time budget spent after " << k << " cases\n";
        break;
      }
      CaseGenerator gen(o.seed, static_cast<uint64_t>(k), o.gen);
      report(RunCase(o.run, [&](const ProtocolModel& m) { return gen.Next(m); }),
             "seed " + std::to_string(o.seed) + " case " + std::to_string(k),
             "seed" + std::to_string(o.seed) + "-case" + std::to_string(k));
    }
  }
  std::cout << "turns " << turns << ", longest " << longest << " ms, "
            << static_cast<int>(std::chrono::duration<double>(Clock::now() - start).count()) << " s";
  for (const auto& [check, n] : per_check) std::cout << "; " << CheckName(check) << " " << n;
  std::cout << "\nprotocol_fuzz: " << passed << " passed, " << failed << " failed\n";
  // Exit status is 0 when every case passed and 1 when any failed. Usage errors and exceptions
  // give 2.
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tessel::fuzz

// Exceptions, such as an engine that never answers ABOUT, end the run with status 2 and a message
// on stderr.
int main(int argc, char** argv) {
  try {
    return tessel::fuzz::Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "protocol_fuzz: " << e.what() << "\n";
    return 2;
  }
}
