/*
 * Fits the table parameters to the samples by minimising a softmax loss on the strong move.
 * ItemValue gives an item's value in value units; for position problems it adds the least of its
 * replies under the current parameters. SampleLoss turns each sample's values into a loss and
 * gradient, and Objective splits the samples into fixed chunks across threads and adds
 * Regulariser. Minimise runs Adam on the free slots and clips into the bounds after every step.
 * Measure and CheckConstraints only read the parameters.
 */
#include "tools/fit/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <thread>

namespace tessel::fit {

namespace {

void AddTo(std::vector<double>& g, const Term* b, const Term* e, double scale) {
  for (; b != e; ++b) g[b->slot] += scale * b->count;
}

// The item's value in value units and the reply that gave its least, -1 without.
double ItemValue(const Problem& pr, const Params& p, size_t item, int& reply) {
  const SampleSet& s = *pr.samples;
  double v = s.ItemDot(p, item);
  reply = -1;
  if (pr.replies) {
    double least = 0;
    for (uint32_t r = s.item_replies[item]; r < s.item_replies[item + 1]; ++r) {
      const double x = s.ReplyDot(p, r);
      // Ties keep the first reply, and the chosen index lets the gradient flow through that reply
      // only. Without replies, least stays 0 and reply stays -1.
      if (reply < 0 || x < least) {
        least = x;
        reply = static_cast<int>(r);
      }
    }
    v += least;
  }
  return s.offset[item] + pr.multiplier * v;
}

// Loss and gradient (table units) of samples [from, to).
double SampleLoss(const Problem& pr, const Params& p, size_t from, size_t to, std::vector<double>* grad) {
  const SampleSet& s = *pr.samples;
  std::vector<double> v;
  std::vector<int> reply;
  double loss = 0;
  for (size_t k = from; k < to; ++k) {
    const uint32_t first = s.sample_items[k], last = s.sample_items[k + 1];
    v.resize(last - first);
    reply.resize(last - first);
    // Subtracting the largest value before exp keeps it from overflowing: values 1000 and 999
    // become exp(0) and exp(-1).
    double top = -std::numeric_limits<double>::infinity();
    for (uint32_t i = first; i < last; ++i) {
      v[i - first] = ItemValue(pr, p, i, reply[i - first]);
      top = std::max(top, v[i - first]);
    }
    const double w = pr.weight.empty() ? 1.0 : pr.weight[k];
    double z = 0;
    for (double& x : v) z += std::exp(x - top);
    const double p_label = std::exp(v[s.label[k]] - top) / z;
    loss += pr.share_loss ? -w * p_label : w * -std::log(p_label);
    if (grad == nullptr) continue;
    // d loss / d value_i: (p_i - [i is the strong move]) for the likelihood,
    // p_label times that for the share.
    const double factor = pr.share_loss ? p_label : 1.0;
    for (uint32_t i = first; i < last; ++i) {
      const double pi = std::exp(v[i - first] - top) / z - (static_cast<int>(i - first) == s.label[k] ? 1.0 : 0.0);
      // Chain rule through value = offset + multiplier * dot. The chosen reply's terms get the
      // same scale, since its dot enters the value the same way.
      const double scale = w * factor * pi * pr.multiplier;
      if (scale == 0) continue;
      AddTo(*grad, s.terms.data() + s.item_terms[i], s.terms.data() + s.item_terms[i + 1], scale);
      if (reply[i - first] >= 0) {
        const uint32_t r = static_cast<uint32_t>(reply[i - first]);
        AddTo(*grad, s.reply_pool.data() + s.reply_terms[r], s.reply_pool.data() + s.reply_terms[r + 1], scale);
      }
    }
  }
  return loss;
}

bool Free(const Problem& pr, size_t i) { return pr.lo[i] < pr.hi[i]; }

double Regulariser(const Problem& pr, const Params& p, std::vector<double>* grad) {
  const double m2 = pr.multiplier * pr.multiplier;
  double loss = 0;
  // Group means are taken over free slots only, so fixed slots neither pull nor are pulled.
  std::map<int, std::pair<double, int>> sums;
  for (size_t i = 0; i < p.size(); ++i)
    if (Free(pr, i) && pr.group[i] >= 0) {
      auto& [sum, n] = sums[pr.group[i]];
      sum += p[i];
      ++n;
    }
  for (size_t i = 0; i < p.size(); ++i) {
    if (!Free(pr, i)) continue;
    // Penalties are scaled by multiplier squared, so their weights are in value units while the
    // parameters stay in table units.
    loss += pr.ridge * m2 * p[i] * p[i];
    if (grad) (*grad)[i] += 2 * pr.ridge * m2 * p[i];
    if (pr.anchor > 0) {
      const double d = p[i] - pr.anchor_to[i];
      loss += pr.anchor * m2 * d * d;
      if (grad) (*grad)[i] += 2 * pr.anchor * m2 * d;
    }
    if (pr.group[i] < 0) continue;
    const auto& [sum, n] = sums[pr.group[i]];
    const double d = p[i] - sum / n;
    loss += pr.pull * m2 * d * d;
    if (grad) (*grad)[i] += 2 * pr.pull * m2 * d;
  }
  for (const Constraint& c : pr.constraints) {
    const double short_by = pr.multiplier * (Dot(p, c.terms.data(), c.terms.data() + c.terms.size()) - c.margin);
    // A constraint that is met costs nothing. A negative short_by is how far it falls short, in
    // value units, and is squared.
    if (short_by >= 0) continue;
    loss += pr.hinge * short_by * short_by;
    if (grad) AddTo(*grad, c.terms.data(), c.terms.data() + c.terms.size(), 2 * pr.hinge * short_by * pr.multiplier);
  }
  return loss;
}

double TotalWeight(const Problem& pr) {
  // Unweighted problems count every sample as 1.
  if (pr.weight.empty()) return static_cast<double>(pr.samples->Samples());
  double t = 0;
  for (double w : pr.weight) t += w;
  return t;
}

// The sums over the samples run in this many chunks of at least 64 samples,
// added in chunk order, so that every thread count gives the same bits. Four
// is the split that four threads, one chunk each, made of the committed fit.
constexpr int kChunks = 4;

// Mean weighted loss plus the regulariser, and its gradient.
double Objective(const Problem& pr, const Params& p, std::vector<double>& grad) {
  const size_t n = pr.samples->Samples();
  // There is at least one chunk, plus one more per 64 samples, up to four: 100 samples give 2
  // chunks, 1000 give 4.
  const int chunks = std::min<int>(kChunks, static_cast<int>(n / 64) + 1);
  const int threads = std::clamp(pr.threads, 1, chunks);
  std::vector<std::vector<double>> part(chunks, std::vector<double>(p.size(), 0.0));
  std::vector<double> loss(chunks, 0.0);
  std::vector<std::thread> pool;
  // Thread t takes chunks t, t + threads, and so on. Each chunk writes only its own loss and
  // gradient entry, so the threads share no writes.
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int c = t; c < chunks; c += threads)
        loss[c] = SampleLoss(pr, p, n * c / chunks, n * (c + 1) / chunks, &part[c]);
    });
  for (std::thread& th : pool) th.join();
  const double total = TotalWeight(pr);
  grad.assign(p.size(), 0.0);
  double sum = 0;
  for (int c = 0; c < chunks; ++c) {
    sum += loss[c];
    for (size_t i = 0; i < p.size(); ++i) grad[i] += part[c][i];
  }
  // Only the sample part is averaged; the regulariser is added at full weight after the division.
  for (double& g : grad) g /= total;
  return sum / total + Regulariser(pr, p, &grad);
}

void Clip(const Problem& pr, Params& p) {
  for (size_t i = 0; i < p.size(); ++i) p[i] = std::clamp(p[i], pr.lo[i], pr.hi[i]);
}

}  // namespace

void ItemValues(const Problem& problem, const Params& params, size_t sample, std::vector<double>& values) {
  const SampleSet& s = *problem.samples;
  values.clear();
  int reply;
  for (uint32_t i = s.sample_items[sample]; i < s.sample_items[sample + 1]; ++i)
    values.push_back(ItemValue(problem, params, i, reply));
}

Figures Measure(const Problem& problem, const Params& params, const std::vector<bool>* keep) {
  constexpr double kSplitMargin = 5.5;
  Figures f;
  std::vector<double> v;
  for (size_t k = 0; k < problem.samples->Samples(); ++k) {
    if (keep != nullptr && !(*keep)[k]) continue;
    ItemValues(problem, params, k, v);
    const int label = problem.samples->label[k];
    size_t first_best = 0;
    // Strict > keeps the first of equal best values.
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i] > v[first_best]) first_best = i;
    const double top = v[first_best];
    double z = 0, z_split = 0;
    int above = 0;
    for (double x : v) {
      z += std::exp(x - top);
      // Only items within kSplitMargin of the best take part in the share. With top 10, a label at
      // 6 has d_label 1.5 and counts, while one at 4 has -0.5 and gets 0.
      const double d = x - (top - kSplitMargin);
      if (d > 0) z_split += std::exp(d);
      // Rank counts only strictly greater values, so a tie with the label does not push it down.
      above += x > v[label];
    }
    const double d_label = v[label] - (top - kSplitMargin);
    f.samples += 1;
    f.log_likelihood += (v[label] - top) - std::log(z);
    f.top1 += static_cast<int>(first_best) == label;
    f.in_margin += d_label > 0;
    f.mean_rank += 1 + above;
    f.share += d_label > 0 ? std::exp(d_label) / z_split : 0.0;
  }
  if (f.samples > 0) {
    f.log_likelihood /= f.samples;
    f.top1 /= f.samples;
    f.in_margin /= f.samples;
    f.mean_rank /= f.samples;
    f.share /= f.samples;
  }
  return f;
}

double Minimise(const Problem& pr, Params& p, const FitOptions& options) {
  Clip(pr, p);
  // Adam's running moments.
  struct Moments {
    double m = 0, v = 0;
  };
  std::vector<Moments> moments(p.size());
  std::vector<double> grad;
  constexpr double kBeta1 = 0.9, kBeta2 = 0.999, kEps = 1e-12;
  double loss = 0;
  for (int it = 1; it <= options.iterations; ++it) {
    loss = Objective(pr, p, grad);
    const double progress = static_cast<double>(it - 1) / std::max(1, options.iterations - 1);
    // Cosine decay from options.step to a twentieth of it, divided by multiplier so the step is in
    // table units. max(1, ...) keeps a single iteration from dividing by zero.
    const double step = options.step * (0.05 + 0.95 * 0.5 * (1 + std::cos(M_PI * progress))) / pr.multiplier;
    // Adam's bias corrections, which are large early while the moments are still near zero.
    const double c1 = 1 - std::pow(kBeta1, it), c2 = 1 - std::pow(kBeta2, it);
    for (size_t i = 0; i < p.size(); ++i) {
      if (!Free(pr, i)) continue;
      Moments& mo = moments[i];
      mo.m = kBeta1 * mo.m + (1 - kBeta1) * grad[i];
      mo.v = kBeta2 * mo.v + (1 - kBeta2) * grad[i] * grad[i];
      p[i] -= step * (mo.m / c1) / (std::sqrt(mo.v / c2) + kEps);
    }
    // Projection back into the bounds after every step.
    Clip(pr, p);
    if (options.verbose && (it % 100 == 0 || it == 1)) std::fprintf(stderr, "  step %4d  objective %.5f\n", it, loss);
  }
  // The objective of the last iteration, taken before its update.
  return loss;
}

Shortfall CheckConstraints(const std::vector<Constraint>& constraints, const Params& params) {
  Shortfall s;
  for (const Constraint& c : constraints) {
    // Table units here, with no multiplier, unlike the hinge in Regulariser; only positive
    // shortfalls count.
    const double short_by = c.margin - Dot(params, c.terms.data(), c.terms.data() + c.terms.size());
    if (short_by > 0) {
      ++s.broken;
      s.worst = std::max(s.worst, short_by);
    }
  }
  return s;
}

}  // namespace tessel::fit
