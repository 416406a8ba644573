/*
 * Turns labelled positions into sparse shape counts whose dot product with the table parameters
 * reproduces the engine's move and position values. SetUpBoard writes a position onto the global
 * decl board, and an evaluator then supplies the candidate moves. For each candidate, the Add
 * helpers push signed counts into an Accumulator, and Flush appends them to the SampleSet as
 * sorted Terms. StartSample, the items and EndSample build prefix offsets, so each sample, item
 * and reply owns one contiguous range. Each item's dot product is checked against the evaluator's
 * own value, and any difference is counted in the report.
 */
#include "tools/fit/features.h"

#include <algorithm>
#include <string>

#include "brain/declarations.h"
#include "players/line_shape.h"
#include "players/minta.h"
#include "players/player.h"
#include "players/position_eval.h"
#include "players/tavolsag.h"

namespace tessel::fit {

namespace {

// Owner of the evaluators.
class FitPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

// Counts by slot; Flush appends the non-zero ones in slot order.
class Accumulator {
 public:
  explicit Accumulator(int slots) : counts_(slots, 0) {}
  void Add(int slot, int n) {
    // A slot is listed when its count is zero before the add. So a count that cancels to zero and
    // is added again is listed twice; Flush copes because it zeroes the count on the first visit
    // and skips the second.
    if (counts_[slot] == 0) touched_.push_back(slot);
    counts_[slot] += n;
  }
  void Flush(std::vector<Term>& out) {
    std::sort(touched_.begin(), touched_.end());
    for (int s : touched_) {
      // Counts that cancelled, such as +1 then -1 on one slot, give no term. The rest are narrowed
      // into the Term's 16-bit fields.
      if (counts_[s] != 0) out.push_back(Term{static_cast<uint16_t>(s), static_cast<int16_t>(counts_[s])});
      counts_[s] = 0;
    }
    touched_.clear();
  }

 private:
  std::vector<int> counts_;
  std::vector<int> touched_;
};

// A slot that holds 0 in every table the fitter writes: class 0 (no room)
// and the five in a pair.
bool ZeroClass(int cls) { return cls == lineshape::kNoRoom; }
bool ZeroPairClass(int cls) { return cls == lineshape::kNoRoom || cls == lineshape::kFive; }

// The move value's shapes: dirs 1..4 of the engine's TipTomb / AlTipTomb rows.
void AddMoveTerms(const int32_t* own_cls, const int32_t* own_sub, const int32_t* opp_cls, const int32_t* opp_sub,
                  Accumulator& acc) {
  using namespace move_layout;
  for (int d = 1; d <= 4; ++d) {
    if (!ZeroClass(own_cls[d])) acc.Add(kOwnSub + own_sub[d], 1);
    if (!ZeroClass(opp_cls[d])) acc.Add(kOppSub + opp_sub[d], 1);
    for (int e = d + 1; e <= 4; ++e) {
      if (!ZeroPairClass(own_cls[d]) && !ZeroPairClass(own_cls[e])) acc.Add(kOwnPair + PairSlot(own_cls[d], own_cls[e]), 1);
      if (!ZeroPairClass(opp_cls[d]) && !ZeroPairClass(opp_cls[e])) acc.Add(kOppPair + PairSlot(opp_cls[d], opp_cls[e]), 1);
    }
    // Mixed terms take all sixteen ordered own/opponent direction pairs, including d == e. For
    // example, own class 2 with opponent class 3 goes to kMixed + 2 * kClasses + 3.
    for (int e = 1; e <= 4; ++e)
      if (!ZeroPairClass(own_cls[d]) && !ZeroPairClass(opp_cls[e])) acc.Add(kMixed + own_cls[d] * kClasses + opp_cls[e], 1);
  }
}

// A cell's value for a colour, as the board stands, times sign.
void AddCellTerms(int cell, int colour, int sign, Accumulator& acc) {
  using namespace position_layout;
  int cls[5];
  for (int d = 1; d <= 4; ++d) {
    const lineshape::Shape s = lineshape::PeekShape(colour, decl::LineRecords[cell][d]);
    cls[d] = s.cls;
    if (!ZeroClass(s.cls)) acc.Add(kSub + s.sub, sign);
  }
  for (int d = 1; d <= 4; ++d)
    for (int e = d + 1; e <= 4; ++e)
      if (!ZeroPairClass(cls[d]) && !ZeroPairClass(cls[e])) acc.Add(kPair + PairSlot(cls[d], cls[e]), sign);
}

// The empty cells within four steps of center along its four lines, which
// are all the cells whose shapes a stone on center can change.
std::vector<int> CellsAround(int center) {
  std::vector<int> out;
  for (int d = 1; d <= 4; ++d)
    for (int k = 3; k <= 11; ++k) {
      const int c = decl::LineRecords[center][d].c[k];
      if (c != 0 && decl::Cells[c] == kEmpty) out.push_back(c);
    }
  return out;
}

// colour's values change by (after - before) over cells when a stone goes
// on at: sign * that change is added.
void AddStoneChange(int at, int stone_colour, const std::vector<int>& cells, int colour, int sign,
                    Accumulator& acc) {
  // Before-values go in with -sign while at is still empty, and after-values with +sign once the
  // stone is on, so the accumulator gains sign * (after - before). at is set to kEmpty afterwards
  // whatever it held, so it must be empty on entry.
  for (int c : cells) AddCellTerms(c, colour, -sign, acc);
  decl::Cells[at] = stone_colour;
  for (int c : cells) AddCellTerms(c, colour, sign, acc);
  decl::Cells[at] = kEmpty;
}

// Lists are 1-based. Returns the position of cell in list[1..count], or 0 when it is absent, which
// callers read as not a candidate.
int IndexOf(const tavolsag::CellList& list, int count, int cell) {
  for (int i = 1; i <= count; ++i)
    if (list[i] == cell) return i;
  return 0;
}

void StartSample(SampleSet& out, int source) {
  // One source entry per sample. The first call also seeds the prefix arrays with 0, so item i's
  // terms run from item_terms[i] to item_terms[i+1].
  out.source.push_back(source);
  if (out.sample_items.empty()) out.sample_items.push_back(0);
  if (out.item_terms.empty()) out.item_terms.push_back(0);
}

// label: the strong move's place in the evaluator's list, from 1.
void EndSample(SampleSet& out, int label, ExtractReport& report) {
  out.sample_items.push_back(static_cast<uint32_t>(out.cell.size()));
  // Stored 0-based within the sample, which is the index SampleLoss and Measure use into the item
  // values: place 3 becomes 2.
  out.label.push_back(label - 1);
  ++report.kept;
}

}  // namespace

double SampleSet::ItemDot(const Params& p, size_t item) const {
  return Dot(p, terms.data() + item_terms[item], terms.data() + item_terms[item + 1]);
}

double SampleSet::ReplyDot(const Params& p, size_t reply) const {
  return Dot(p, reply_pool.data() + reply_terms[reply], reply_pool.data() + reply_terms[reply + 1]);
}

void SetUpBoard(const LabelledPosition& p) {
  decl::InitDeclarations();
  const int n = static_cast<int>(p.moves.size());
  for (int i = 0; i < n; ++i) {
    decl::Cells[p.moves[i]] = i % 2 == 0 ? kBlack : kWhite;
    decl::MoveList[i + 1] = XY{CellX(p.moves[i]), CellY(p.moves[i])};
  }
  // The side to move follows the stone count: three stones leave white to move, four leave black.
  decl::SideToMove = decl::CurrentColour = n % 2 == 0 ? kBlack : kWhite;
  decl::OpponentSide = OpponentOf(decl::SideToMove);
  decl::MoveCount = decl::StonesOnBoard = n;
}

ExtractReport ExtractMoveSamples(const std::vector<LabelledPosition>& positions, const std::vector<int>& which,
                                 const patterns::MoveTables& tables, SampleSet& out) {
  ExtractReport report;
  FitPlayer player;
  TPatternMoveEvaluator minta(player);
  minta.Multiplier = static_cast<float>(kMoveMultiplier);
  minta.Tables = tables;
  const Params check = MoveParamsOf(tables);
  Accumulator acc(move_layout::kSize);
  for (int source : which) {
    const LabelledPosition& p = positions[source];
    ++report.positions;
    SetUpBoard(p);
    tavolsag::CellList list;
    CellValueList values;
    int32_t count = 0;
    minta.EvaluateList(list, values, count);
    if (minta.FivePointCount[1] + minta.FivePointCount[2] > 0) {
      ++report.decided;
      continue;
    }
    const int label = IndexOf(list, count, p.best);
    if (label == 0) {
      ++report.not_a_candidate;
      continue;
    }
    StartSample(out, source);
    const int own = decl::SideToMove;
    const int opp = OpponentOf(own);
    for (int i = 1; i <= count; ++i) {
      const int c = list[i];
      const size_t from = out.terms.size();
      AddMoveTerms(minta.TipTomb[own][c], minta.AlTipTomb[own][c], minta.TipTomb[opp][c], minta.AlTipTomb[opp][c], acc);
      acc.Flush(out.terms);
      // No term at all means every class was zero in all four directions for both sides, and the
      // checked value is then kMoveSunkValue instead of a sum.
      const bool sunk = out.terms.size() == from;
      out.item_terms.push_back(static_cast<uint32_t>(out.terms.size()));
      // out.cell.size() is this item's index, because its cell is pushed only at the end of the
      // loop body.
      const double mine = sunk ? kMoveSunkValue : out.ItemDot(check, out.cell.size());
      if (mine != minta.MoveValue(c)) ++report.mismatches;
      // A sunk item's whole value sits in its offset in value units, so offset + multiplier * 0
      // gives it back. Other items have offset 0.
      out.offset.push_back(sunk ? kMoveSunkValue * kMoveMultiplier : 0.0);
      out.cell.push_back(c);
    }
    EndSample(out, label, report);
  }
  return report;
}

ExtractReport ExtractPositionSamples(const std::vector<LabelledPosition>& positions, const std::vector<int>& which,
                                     const patterns::PositionTables& tables, SampleSet& out) {
  ExtractReport report;
  FitPlayer player;
  TPositionEvaluator eval(player);
  eval.Multiplier = static_cast<float>(kPositionMultiplier);
  eval.MaxReplies = kPositionReplies;
  eval.Tables = tables;
  const Params check = PositionParamsOf(tables);
  Accumulator acc(position_layout::kSize);
  if (out.item_replies.empty()) out.item_replies.push_back(0);
  if (out.reply_terms.empty()) out.reply_terms.push_back(0);
  for (int source : which) {
    const LabelledPosition& p = positions[source];
    ++report.positions;
    SetUpBoard(p);
    tavolsag::CellList moves;
    int32_t count = 0;
    minta::PruneCandidateMoves(moves, count);
    const int label = IndexOf(moves, count, p.best);
    if (label == 0) {
      ++report.not_a_candidate;
      continue;
    }
    // Checked after the label, so a lone move that is not the strong one counts as not_a_candidate
    // rather than decided.
    if (count < 2) {
      ++report.decided;
      continue;
    }
    tavolsag::CellList empty;
    int32_t empties = 0;
    for (int c = 1; c <= kCellCount; ++c)
      if (decl::Cells[c] == kEmpty) empty[++empties] = c;
    eval.Prepare(empty, empties);
    // Read once per position, so it shifts every item of the sample alike. It enters only the
    // check below, not the offsets; a common shift leaves a softmax over the sample unchanged.
    const double ertek = eval.AllasTer->Ertek;
    StartSample(out, source);
    const int s = decl::SideToMove;
    const int o = OpponentOf(s);
    for (int i = 1; i <= count; ++i) {
      const int m = moves[i];
      // The tables' part, which must match exactly, and the isolated-stone
      // term the evaluator adds, which no table touches.
      eval.UseIsolatedStoneBonus = false;
      const float engine_value = eval.EvaluateMove(m);
      eval.UseIsolatedStoneBonus = true;
      // The bonus is the difference of the two runs and becomes the item's offset; the switch is
      // left on.
      const double bonus = static_cast<double>(eval.EvaluateMove(m)) - static_cast<double>(engine_value);
      // The move: its cell leaves both sums, the cells around change for both.
      AddCellTerms(m, s, -1, acc);
      // Signs follow the mover's view: the mover's cell values count positive and the opponent's
      // negative, so removing m from the opponent's sum adds.
      AddCellTerms(m, o, +1, acc);
      const std::vector<int> around_move = CellsAround(m);
      AddStoneChange(m, s, around_move, s, +1, acc);
      AddStoneChange(m, s, around_move, o, -1, acc);
      acc.Flush(out.terms);
      out.item_terms.push_back(static_cast<uint32_t>(out.terms.size()));
      const double move_part = out.ItemDot(check, out.cell.size());
      // Each reply: its cell leaves the mover's sum, the mover's cells around change.
      decl::Cells[m] = s;
      double least = move_part;
      for (int r = 0; r < eval.ReplyCount; ++r) {
        const int cell = eval.ReplyCells[r];
        AddCellTerms(cell, s, -1, acc);
        AddStoneChange(cell, o, CellsAround(cell), s, +1, acc);
        acc.Flush(out.reply_pool);
        out.reply_terms.push_back(static_cast<uint32_t>(out.reply_pool.size()));
        // reply_terms.size() - 2 is the reply just closed: after the seed 0 and one reply the size
        // is 2, giving reply 0.
        const double score = move_part + out.ReplyDot(check, out.reply_terms.size() - 2);
        least = r == 0 ? score : std::min(least, score);
      }
      decl::Cells[m] = kEmpty;
      out.item_replies.push_back(static_cast<uint32_t>(out.reply_terms.size() - 1));
      // least is rounded to float before scaling, and the total is rounded again, so the
      // comparison with the float engine_value can be exact.
      const float mine = static_cast<float>(kPositionMultiplier * static_cast<double>(static_cast<float>(least)) + ertek);
      if (mine != engine_value) ++report.mismatches;
      // The bonus, which no table touches, is the offset. The fit's item value is then bonus +
      // multiplier * (item dot + least reply dot).
      out.offset.push_back(bonus);
      out.cell.push_back(m);
    }
    EndSample(out, label, report);
  }
  return report;
}

std::vector<Term> MoveTermsOf(const table_invariants::Cell& cell) {
  // Entry 0 is unused, so the arrays line up with directions 1..4 in AddMoveTerms while cell is
  // indexed 0..3.
  int32_t own_cls[5], own_sub[5], opp_cls[5], opp_sub[5];
  for (int d = 1; d <= 4; ++d) {
    own_cls[d] = cell[d - 1].own_class;
    own_sub[d] = cell[d - 1].own_sub;
    opp_cls[d] = cell[d - 1].opp_class;
    opp_sub[d] = cell[d - 1].opp_sub;
  }
  Accumulator acc(move_layout::kSize);
  AddMoveTerms(own_cls, own_sub, opp_cls, opp_sub, acc);
  std::vector<Term> out;
  acc.Flush(out);
  return out;
}

}  // namespace tessel::fit
