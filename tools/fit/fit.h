// The fit: the likelihood of the strong engine's move under a softmax of the
// evaluator's values over its moves, the factor 1 on values in value units
// (the deep search's first softmax factor), with a pull of every sub-code
// towards its class, hinge terms for the orders the tables must keep, and
// bounds; minimised by projected Adam over the whole set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fit/features.h"
#include "tools/fit/table_model.h"

namespace tessel::fit {

// params . terms >= margin, both in table units.
struct Constraint {
  std::vector<Term> terms;
  double margin = 1.0;
};

struct Problem {
  const SampleSet* samples = nullptr;
  bool replies = false;            // position items: add the least reply
  double multiplier = 1.0;         // table units to value units
  std::vector<double> weight;      // per sample
  // false: the mean log-likelihood of the strong move (convex in the tables
  // while the replies stay put); true: its mean share, which rewards a
  // strong move in front more and a lost cause less.
  bool share_loss = false;
  Params lo, hi;                   // bounds; lo == hi fixes a slot
  std::vector<int> group;          // per slot: slots of one group are pulled to their mean; -1 none
  double pull = 0.0;               // weight of that pull, on value units squared
  double ridge = 0.0;              // on every free slot, value units squared
  Params anchor_to;                // with anchor > 0: a pull towards these values
  double anchor = 0.0;             // value units squared
  std::vector<Constraint> constraints;
  double hinge = 0.0;              // weight of a squared constraint shortfall, value units
  int threads = 4;                 // more than 4 gain nothing; the result is the same for any
};

struct Figures {
  double samples = 0;     // positions measured
  double log_likelihood = 0;  // mean, natural log
  double top1 = 0;        // share where the strong move has the highest value (first of equals)
  double in_margin = 0;   // share where it is within the split margin of the best
  double mean_rank = 0;   // 1 = best
  double share = 0;       // mean probability the split gives it (factor 1, margin 5.5)
};

// The values of one sample's items, in value units.
void ItemValues(const Problem& problem, const Params& params, size_t sample, std::vector<double>& values);

// Figures of params on the problem's samples (weights taken as 1); only
// the samples whose keep entry is set when keep is given.
Figures Measure(const Problem& problem, const Params& params, const std::vector<bool>* keep = nullptr);

struct FitOptions {
  int iterations = 600;
  double step = 0.02;  // value units per Adam step at the start; it decays to a twentieth
  bool verbose = true;
};

// Minimises from params (clipped into the bounds first); returns the last
// objective value.
double Minimise(const Problem& problem, Params& params, const FitOptions& options);

// How far the constraints fall short: the number broken and the largest
// shortfall in table units.
struct Shortfall {
  int broken = 0;
  double worst = 0;
};
Shortfall CheckConstraints(const std::vector<Constraint>& constraints, const Params& params);

}  // namespace tessel::fit
