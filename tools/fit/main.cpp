// Fits the six pattern tables to a strong engine's moves.
//
//   fit_pattern_tables --data FILE [--data FILE ...] --start DIR --out DIR
//                      [--held-out FILE] [--options]
//
// Reads labelled positions (data/labelled/), splits them by game into five
// folds and fits on four: the move evaluator's tables so that its values rank
// the strong move high, the position evaluator's so that the deep search's
// first split of the pruned moves gives it a large share. The fit starts from
// the tables in --start, writes the six new files into --out, the held-out
// positions into --held-out (for a level-1 run of the real engine), and
// prints figures before and after on the held-out fold.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "brain/declarations.h"
#include "players/line_shape.h"
#include "players/pattern_tables.h"
#include "tools/fit/features.h"
#include "tools/fit/fit.h"
#include "tools/fit/labelled_positions.h"
#include "tools/fit/table_model.h"
#include "tools/table_invariants.h"
#include "tools/table_text.h"

namespace {

using namespace tessel;
using namespace tessel::fit;
namespace inv = tessel::table_invariants;

struct Options {
  std::vector<std::string> data;
  std::string start, out, held_out;
  // A second fold kept out of the fit, to choose the fit's settings on
  // without looking at the held-out fold; -1: none.
  int validation_fold = -1;
  std::string validation;
  std::string fit = "both";  // "move", "position" or "both"; the rest stays as in --start
  bool move_target_position = false;  // the move evaluator learns the position evaluator's pick
  int rounds = 3;          // position evaluator: fits between which its replies are chosen again
  int iterations = 400;    // Adam steps per fit
  int share_iterations = 0;  // then this many steps on the mean share
  int threads = 4;
  double mate_weight = 1.0;  // weight of a position the strong engine saw decided
  double pull = 0.02;        // sub-codes towards their class
  double ridge = 0.0005;
  double anchor = 0.0;       // towards the --start tables
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "%s\nusage: fit_pattern_tables --data FILE [--data FILE ...] --start DIR --out DIR\n"
               "       [--held-out FILE] [--validation-fold N --validation FILE] [--fit move|position|both]\n"
               "       [--move-target strong|position] [--rounds N] [--iterations N] [--share-iterations N]\n"
               "       [--threads N] [--mate-weight W] [--pull W] [--ridge W] [--anchor W]\n",
               why);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
    const std::string v = argv[++i];
    try {
      if (a == "--data") o.data.push_back(v);
      else if (a == "--start") o.start = v;
      else if (a == "--out") o.out = v;
      else if (a == "--held-out") o.held_out = v;
      else if (a == "--validation-fold") o.validation_fold = std::stoi(v);
      else if (a == "--validation") o.validation = v;
      else if (a == "--fit" && (v == "move" || v == "position" || v == "both")) o.fit = v;
      else if (a == "--move-target" && (v == "strong" || v == "position")) o.move_target_position = v == "position";
      else if (a == "--rounds") o.rounds = std::stoi(v);
      else if (a == "--iterations") o.iterations = std::stoi(v);
      else if (a == "--share-iterations") o.share_iterations = std::stoi(v);
      else if (a == "--threads") o.threads = std::stoi(v);
      else if (a == "--mate-weight") o.mate_weight = std::stod(v);
      else if (a == "--pull") o.pull = std::stod(v);
      else if (a == "--ridge") o.ridge = std::stod(v);
      else if (a == "--anchor") o.anchor = std::stod(v);
      else Usage(("bad option " + a + " " + v).c_str());
    } catch (const std::logic_error&) {  // std::stoi, std::stod
      Usage(("bad number after " + a).c_str());
    }
  }
  if (o.data.empty() || o.start.empty() || o.out.empty()) Usage("--data, --start and --out are needed");
  return o;
}

// The positions and which of them the fit sees.
struct Data {
  std::vector<LabelledPosition> positions;
  std::vector<int> train, held;
};

std::vector<double> Weights(const std::vector<LabelledPosition>& positions, const SampleSet& s, double mate_weight) {
  std::vector<double> w;
  for (int src : s.source) w.push_back(IsMate(positions[src]) ? mate_weight : 1.0);
  return w;
}

void PrintReport(const char* what, const ExtractReport& r) {
  std::printf("  %-34s %5d positions: %5d kept, %4d strong move not listed, %4d decided; %d values off\n", what,
              r.positions, r.kept, r.not_a_candidate, r.decided, r.mismatches);
  if (r.mismatches != 0) {
    std::fprintf(stderr, "the fitter's values differ from the engine's evaluator\n");
    std::exit(1);
  }
}

// The samples of one kind: 0 an open game, 1 a proved win, 2 a proved loss.
std::vector<bool> OfKind(const std::vector<LabelledPosition>& positions, const SampleSet& s, int kind) {
  std::vector<bool> keep;
  for (int src : s.source) {
    const LabelledPosition& p = positions[src];
    keep.push_back((IsMate(p) ? (EvalNumber(p) > 0 ? 1 : 2) : 0) == kind);
  }
  return keep;
}

void PrintFigures(const char* what, const Figures& f) {
  std::printf("  %-34s n %5.0f  log-likelihood %7.4f  top-1 %5.1f%%  in margin %5.1f%%  mean rank %5.2f  share %5.3f\n",
              what, f.samples, f.log_likelihood, 100 * f.top1, 100 * f.in_margin, f.mean_rank, f.share);
}

// The problem without its samples: bounds, groups and order constraints.
Problem MoveProblem(const Options& o, const Params& start) {
  using namespace move_layout;
  Problem pr;
  pr.multiplier = kMoveMultiplier;
  pr.lo.assign(kSize, 0.0);
  pr.hi.assign(kSize, 0.0);
  pr.group.assign(kSize, -1);
  for (int block : {kOwnSub, kOppSub}) {
    // Fives keep their value: the rules set them from the bounds afterwards.
    pr.lo[block + 1] = pr.hi[block + 1] = start[block + 1];
    for (int s = 2; s < kSubCodes; ++s) {
      pr.lo[block + s] = 1;
      pr.hi[block + s] = 30000;
      pr.group[block + s] = block * kClasses + lineshape::ClassOfSubCode(s);
    }
  }
  // Six pair entries of at most 5,000 keep a quad inside 16 bits.
  for (int block : {kOwnPair, kOppPair, kMixed})
    for (int i = 2; i < kClasses; ++i)
      for (int j = 2; j < kClasses; ++j)
        if (block == kMixed || i <= j) pr.hi[block + i * kClasses + j] = 5000;
  pr.pull = o.pull;
  pr.ridge = o.ridge;
  pr.anchor = o.anchor;
  pr.anchor_to = start;
  pr.threads = o.threads;
  // The usual priority order, with room for rounding.
  pr.hinge = 1000;
  inv::ForEachOrderedPair([&](const char*, const char*, const inv::Cell& upper, const inv::Cell& lower) {
    if (upper[0].own_class == 1 || upper[0].opp_class == 1) return;  // the five rules keep these
    Constraint c;
    c.margin = 8;
    std::vector<double> dense(kSize, 0.0);
    for (const Term& t : MoveTermsOf(upper)) dense[t.slot] += t.count;
    for (const Term& t : MoveTermsOf(lower)) dense[t.slot] -= t.count;
    for (int i = 0; i < kSize; ++i)
      if (dense[i] != 0) c.terms.push_back(Term{static_cast<uint16_t>(i), static_cast<int16_t>(dense[i])});
    pr.constraints.push_back(std::move(c));
  });
  return pr;
}

Problem PositionProblem(const Options& o, const Params& start) {
  using namespace position_layout;
  Problem pr;
  pr.multiplier = kPositionMultiplier;
  pr.replies = true;
  pr.lo.assign(kSize, 0.0);
  pr.hi.assign(kSize, 0.0);
  pr.group.assign(kSize, -1);
  pr.lo[kSub + 1] = pr.hi[kSub + 1] = start[kSub + 1];
  // Threat shapes count units, ordinary shapes fractions of one.
  const double unit = 1 / kPositionMultiplier;
  for (int s = 2; s < kSubCodes; ++s) {
    const int cls = lineshape::ClassOfSubCode(s);
    pr.lo[kSub + s] = cls <= 4 ? std::ceil(unit) : cls == 6 ? std::ceil(0.1 * unit) : 0;
    pr.hi[kSub + s] = cls <= 4 ? std::floor(15 * unit) : std::floor(unit);
    pr.group[kSub + s] = cls;
  }
  for (int i = 2; i < kClasses; ++i)
    for (int j = i; j < kClasses; ++j) pr.hi[kPair + i * kClasses + j] = 1500;
  pr.pull = o.pull;
  pr.ridge = o.ridge;
  pr.anchor = o.anchor;
  pr.anchor_to = start;
  pr.threads = o.threads;
  return pr;
}

// The likelihood first (convex: it finds the ranking), then, if asked, the
// share from there.
void Fit(const Options& o, const Problem& problem, Params& params, const FitOptions& options) {
  Minimise(problem, params, options);
  if (o.share_iterations <= 0) return;
  Problem share = problem;
  share.share_loss = true;
  FitOptions more = options;
  more.iterations = o.share_iterations;
  Minimise(share, params, more);
}

// The smallest five values that keep the five orders, with margin table units to spare.
void SetMoveFives(Params& p, int32_t margin) {
  using namespace move_layout;
  for (int round = 0; round < 4; ++round) {
    inv::Order block = inv::BlockFiveOverRest(MoveTablesOf(p));
    p[kOppSub + 1] += static_cast<double>(block.lower - block.upper + margin);
    inv::Order five = inv::OwnFiveOverAll(MoveTablesOf(p));
    p[kOwnSub + 1] += static_cast<double>(five.lower - five.upper + margin);
  }
}

// What the tables must keep (data/TesselData/README.md) beyond the fit's
// bounds: a text for each thing broken.
std::vector<std::string> BrokenInvariants(const patterns::MoveTables& m, const patterns::PositionTables& p) {
  std::vector<std::string> broken;
  const inv::Order five = inv::OwnFiveOverAll(m), block = inv::BlockFiveOverRest(m);
  if (five.upper <= five.lower) broken.push_back("an own five does not beat every other move");
  if (block.upper <= block.lower) broken.push_back("blocking a five does not beat every move but an own five");
  int order = 0;
  inv::ForEachOrderedPair([&](const char*, const char*, const inv::Cell& a, const inv::Cell& b) {
    order += inv::MoveValue(m, a) <= inv::MoveValue(m, b);
  });
  if (order > 0) broken.push_back(std::to_string(order) + " comparisons of the priority order");
  const inv::Order cell = inv::PositionFiveOverOther(p);
  if (cell.upper < 10000 || cell.lower >= 10000) broken.push_back("the 10,000 mark between five points and other cells");
  auto one_five = [](const inv::Classes& c) { return std::count(c.begin(), c.end(), 1) == 1; };
  if (inv::PartBound(p.QuadValues, p.SubCodeValues, true, one_five) * kPositionMultiplier >= 150)
    broken.push_back("a cell with one five line reaches 150 value units");
  return broken;
}

void WriteFold(const std::string& path, const std::vector<LabelledPosition>& positions, int fold) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  std::fprintf(f, "# Fold %d of the fit: positions of games the tables were not fitted on.\n", fold);
  for (const LabelledPosition& p : positions)
    if (p.fold == fold) std::fprintf(f, "%s\n", p.text.c_str());
  std::fclose(f);
}

void PrintByKind(const std::vector<LabelledPosition>& positions, const Problem& before, const Params& before_params,
                 const Problem& after, const Params& after_params) {
  const char* names[] = {"  open games", "  proved wins", "  proved losses"};
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<bool> keep = OfKind(positions, *before.samples, kind);
    PrintFigures((std::string(names[kind]) + " before").c_str(), Measure(before, before_params, &keep));
    keep = OfKind(positions, *after.samples, kind);
    PrintFigures((std::string(names[kind]) + " after").c_str(), Measure(after, after_params, &keep));
  }
}

// The position evaluator's first pick (the first of equal values) by position.
std::map<int, int> PositionPicks(const Data& d, const std::vector<int>& which, const Params& params) {
  SampleSet s;
  ExtractPositionSamples(d.positions, which, PositionTablesOf(params), s);
  Problem pr;
  pr.samples = &s;
  pr.replies = true;
  pr.multiplier = kPositionMultiplier;
  std::map<int, int> picks;
  std::vector<double> v;
  for (size_t k = 0; k < s.Samples(); ++k) {
    ItemValues(pr, params, k, v);
    const size_t best = static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
    picks[s.source[k]] = s.cell[s.sample_items[k] + best];
  }
  return picks;
}

// How often the move evaluator's pick is the position evaluator's, over the
// positions where both pick.
double Consistency(const Problem& move, const Params& params, const std::map<int, int>& picks) {
  const SampleSet& s = *move.samples;
  int both = 0, same = 0;
  std::vector<double> v;
  for (size_t k = 0; k < s.Samples(); ++k) {
    auto it = picks.find(s.source[k]);
    if (it == picks.end()) continue;
    ItemValues(move, params, k, v);
    const size_t best = static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
    ++both;
    same += s.cell[s.sample_items[k] + best] == it->second;
  }
  return both == 0 ? 0 : static_cast<double>(same) / both;
}

Params FitPositionEvaluator(const Options& o, const Data& d, const patterns::PositionTables& start_tables) {
  std::printf("position evaluator\n");
  const Params start = PositionParamsOf(start_tables);
  SampleSet held_start;
  PrintReport("held-out fold", ExtractPositionSamples(d.positions, d.held, start_tables, held_start));
  Problem problem = PositionProblem(o, start);
  Problem check_start = problem;
  check_start.samples = &held_start;
  PrintFigures("before, held out", Measure(check_start, start));
  if (o.fit == "move") return start;
  Params params = start;
  FitOptions options;
  options.iterations = o.iterations;
  for (int round = 1; round <= o.rounds; ++round) {
    // The replies depend on the tables: choose them again with the latest.
    SampleSet train;
    PrintReport(("fit fold, round " + std::to_string(round)).c_str(),
                ExtractPositionSamples(d.positions, d.train, PositionTablesOf(params), train));
    problem.samples = &train;
    problem.weight = Weights(d.positions, train, o.mate_weight);
    if (round == 1) PrintFigures("before, fit fold", Measure(problem, start));
    Fit(o, problem, params, options);
    params = PositionParamsOf(PositionTablesOf(params));  // what the files will hold
    PrintFigures("after, fit fold (replies of the round)", Measure(problem, params));
  }
  SampleSet held;
  PrintReport("held-out fold, fitted replies", ExtractPositionSamples(d.positions, d.held, PositionTablesOf(params), held));
  Problem check = problem;
  check.samples = &held;
  check.weight.clear();
  PrintFigures("after, held out", Measure(check, params));
  PrintByKind(d.positions, check_start, start, check, params);
  return params;
}

Params FitMoveEvaluator(const Options& o, const Data& d, const patterns::MoveTables& start_tables,
                        const Params& position_start, const Params& position_params) {
  std::printf("move evaluator\n");
  const Params start = MoveParamsOf(start_tables);
  SampleSet train, held;
  PrintReport("fit fold", ExtractMoveSamples(d.positions, d.train, start_tables, train));
  PrintReport("held-out fold", ExtractMoveSamples(d.positions, d.held, start_tables, held));
  Problem problem = MoveProblem(o, start);
  problem.samples = &train;
  problem.weight = Weights(d.positions, train, o.mate_weight);
  Problem check = problem;
  check.samples = &held;
  check.weight.clear();
  PrintFigures("before, fit fold", Measure(problem, start));
  PrintFigures("before, held out", Measure(check, start));
  const std::map<int, int> held_picks_before = PositionPicks(d, d.held, position_start);
  std::printf("  picks the position evaluator's pick, held out: %5.1f%% before\n",
              100 * Consistency(check, start, held_picks_before));
  if (o.fit == "position") return start;
  if (o.move_target_position) {
    // Learn the position evaluator's pick where it is among the candidates.
    const std::map<int, int> picks = PositionPicks(d, d.train, position_params);
    for (size_t k = 0; k < train.Samples(); ++k) {
      auto it = picks.find(train.source[k]);
      if (it == picks.end()) continue;
      for (uint32_t i = train.sample_items[k]; i < train.sample_items[k + 1]; ++i)
        if (train.cell[i] == it->second) train.label[k] = static_cast<int32_t>(i - train.sample_items[k]);
    }
  }
  Params params = start;
  FitOptions options;
  options.iterations = o.iterations;
  Fit(o, problem, params, options);
  SetMoveFives(params, 8);
  params = MoveParamsOf(MoveTablesOf(params));  // what the files will hold
  PrintFigures("after, fit fold", Measure(problem, params));
  PrintFigures("after, held out", Measure(check, params));
  PrintByKind(d.positions, check, start, check, params);
  std::printf("  picks the position evaluator's pick, held out: %5.1f%% after\n",
              100 * Consistency(check, params, PositionPicks(d, d.held, position_params)));
  const Shortfall order = CheckConstraints(problem.constraints, params);
  std::printf("  priority order: %d of %zu comparisons broken\n", order.broken, problem.constraints.size());
  return params;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  try {
    decl::InitDeclarations();
    lineshape::InitLineShape();
    Data d;
    for (const std::string& path : o.data) {
      std::vector<LabelledPosition> more = ReadLabelledPositions(path);
      d.positions.insert(d.positions.end(), more.begin(), more.end());
    }
    AssignGamesAndFolds(d.positions);
    for (int i = 0; i < static_cast<int>(d.positions.size()); ++i) {
      const int fold = d.positions[i].fold;
      if (fold != o.validation_fold) (fold == kHeldOutFold ? d.held : d.train).push_back(i);
    }
    std::printf("%zu positions: %zu to fit, %zu held out\n", d.positions.size(), d.train.size(), d.held.size());
    if (!o.held_out.empty()) WriteFold(o.held_out, d.positions, kHeldOutFold);
    if (!o.validation.empty()) WriteFold(o.validation, d.positions, o.validation_fold);

    const std::string start = o.start + "/";
    patterns::MoveTables start_move;
    patterns::PositionTables start_position;
    patterns::LoadMoveTables(start, patterns::MoveTableFiles{}, start_move);
    if (!patterns::LoadPositionTables(start, patterns::PositionTableFiles{}, start_position))
      throw std::runtime_error("cannot read the position tables in " + o.start);

    // The position evaluator first: the move evaluator may learn its picks.
    const Params position = FitPositionEvaluator(o, d, start_position);
    const Params move = FitMoveEvaluator(o, d, start_move, PositionParamsOf(start_position), position);

    const std::vector<std::string> broken = BrokenInvariants(MoveTablesOf(move), PositionTablesOf(position));
    for (const std::string& b : broken) std::fprintf(stderr, "the fitted tables break: %s\n", b.c_str());
    if (!broken.empty()) return 1;
    std::filesystem::create_directories(o.out);
    WriteTables(o.out, MoveTablesOf(move), PositionTablesOf(position), "fitted by fit_pattern_tables");
    std::printf("wrote the six tables into %s\n", o.out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fit_pattern_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
