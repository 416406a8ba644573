// What the two evaluators see in a labelled position, as shape counts whose
// dot product with the table parameters is the engine's value. The counts
// are read off the engine's own classifier, candidate lists, pruning and
// position evaluator, and every value is checked against the evaluator that
// computes it, so the fit works on exactly what the engine computes.
#pragma once

#include <cstdint>
#include <vector>

#include "players/minta.h"
#include "players/pattern_tables.h"
#include "search/melyz.h"
#include "tools/fit/labelled_positions.h"
#include "tools/fit/table_model.h"
#include "tools/table_invariants.h"

namespace tessel::fit {

struct Term {
  uint16_t slot;
  int16_t count;
};

// params . terms over [begin, end).
inline double Dot(const Params& p, const Term* begin, const Term* end) {
  double v = 0;
  for (; begin != end; ++begin) v += p[begin->slot] * begin->count;
  return v;
}

// Items (moves) grouped by sample (position); each item's value is
// offset + multiplier * (params . terms), plus for position items the least
// of its replies' params . terms.
struct SampleSet {
  std::vector<Term> terms;
  std::vector<uint32_t> item_terms;     // per item, into terms; one more at the end
  std::vector<uint32_t> sample_items;   // per sample, into the items; one more at the end
  std::vector<int32_t> label;           // per sample: the strong move's item, counted from the sample's first
  std::vector<int32_t> source;          // per sample: index of its labelled position
  std::vector<double> offset;           // per item, in value units
  std::vector<int32_t> cell;            // per item: the move
  // Position items only: the replies the evaluator tried, each with its terms.
  std::vector<uint32_t> item_replies;   // per item, into the replies; one more at the end
  std::vector<uint32_t> reply_terms;    // per reply, into reply_pool; one more at the end
  std::vector<Term> reply_pool;

  size_t Samples() const { return label.size(); }
  // params . terms of an item or a reply.
  double ItemDot(const Params& p, size_t item) const;
  double ReplyDot(const Params& p, size_t reply) const;
};

struct ExtractReport {
  int positions = 0;      // looked at
  int kept = 0;           // samples made
  int not_a_candidate = 0;  // the strong move is not among the evaluator's moves
  int decided = 0;        // a five point decides the move (move evaluator), or one move is left (pruning)
  int mismatches = 0;     // values that differ from the engine's evaluator (must stay 0)
};

// The board holds the position with its side to move, which is also the
// engine's colour.
void SetUpBoard(const LabelledPosition& p);

// The move evaluator's candidate list of every position, with the shapes of
// each candidate. Positions where either side has a five point are left
// out: the tables' five rules decide them. tables: the checked values.
ExtractReport ExtractMoveSamples(const std::vector<LabelledPosition>& positions, const std::vector<int>& which,
                                 const patterns::MoveTables& tables, SampleSet& out);

// The deep search's pruned moves of every position, as the widening values
// them: the position evaluator (with tables, which also pick the replies)
// plays the move and each reply it tries.
ExtractReport ExtractPositionSamples(const std::vector<LabelledPosition>& positions, const std::vector<int>& which,
                                     const patterns::PositionTables& tables, SampleSet& out);

// The move value's shape counts of a cell given by its four lines.
std::vector<Term> MoveTermsOf(const table_invariants::Cell& cell);

// What the deep search sets on its evaluators, and the move evaluator's
// value of a cell with no room at all (table units).
constexpr double kMoveMultiplier = static_cast<double>(search::TDeepSearch::kMoveMultiplier);
constexpr double kPositionMultiplier = static_cast<double>(search::TDeepSearch::kPositionMultiplier);
constexpr int kPositionReplies = search::TDeepSearch::kPositionReplies;
constexpr double kMoveSunkValue = TPatternMoveEvaluator::kSunkValue;

}  // namespace tessel::fit