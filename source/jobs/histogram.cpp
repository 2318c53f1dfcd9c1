/*
 * Keeps one count per level and derives from the counts what an automatic correction needs: clip
 * levels, a gamma and a threshold. Mean, median, deviation and running sums are computed together
 * on the first request and kept until the counts change. The total has a cache of its own, filled
 * either by that computation or by GetTotal. Whatever changes the counts must also call
 * clear_cache, as the methods here do, or the old figures go on being returned.
 */
#include "source/jobs/histogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "source/jobs/tone/lk_table.h"

CHistogram::CHistogram(int levels) { Resize(levels); }

CHistogram::~CHistogram() = default;

void CHistogram::clear_cache() {
    // 0 stands for a total not yet known, so GetTotal sums an empty histogram anew on each call.
    m_total = 0;
    m_mean = 0.0;
    m_std_dev = 0.0;
    m_median = 0;
    m_statistics_valid = 0;
}

void CHistogram::Resize(int levels) {
    m_levels = std::max(levels, 0);
    m_counts.assign(static_cast<size_t>(m_levels), 0);
    m_cumulative.assign(static_cast<size_t>(m_levels), 0);
    clear_cache();
}

void CHistogram::Clear() {
    std::fill(m_counts.begin(), m_counts.end(), 0);
    std::fill(m_cumulative.begin(), m_cumulative.end(), 0);
    clear_cache();
}

void CHistogram::Assign(const CHistogram& other) {
    if (&other == this)
        return;
    if (other.m_levels != m_levels)
        Resize(other.m_levels);
    // The running sums keep their old values; with the valid flag cleared, GetCumulative
    // recomputes them before it reads one.
    m_counts = other.m_counts;
    clear_cache();
}

uint32_t CHistogram::GetTotal() {
    if (m_total == 0) {
        uint32_t total = 0;
        for (uint32_t count : m_counts)
            total += count;
        m_total = total;
    }
    return m_total;
}

uint32_t CHistogram::GetMax() const {
    uint32_t largest = 0;
    for (uint32_t count : m_counts)
        largest = std::max(largest, count);
    return largest;
}

uint32_t CHistogram::GetNthLargest(int k) const {
    // One step per rank: the largest count below the previous answer.
    uint64_t previous = uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
    // Equal counts share one rank: for 5, 9, 9, 2 the ranks 1 to 3 give 9, 5 and 2, and rank 4
    // gives 0. The starting value lies one above the 32-bit range so that even the largest
    // possible count is below it.
    for (int step = 0; step < k; ++step) {
        bool found = false;
        uint32_t best = 0;
        for (uint32_t count : m_counts) {
            if (count < previous && (!found || count > best)) {
                best = count;
                found = true;
            }
        }
        if (!found)
            return 0;
        previous = best;
    }
    return k >= 1 ? static_cast<uint32_t>(previous) : 0;
}

void CHistogram::ComputeStatistics() {
    uint32_t total = 0;
    double sum = 0.0;
    double sum_of_squares = 0.0;
    for (int i = 0; i < m_levels; ++i) {
        const uint32_t count = m_counts[static_cast<size_t>(i)];
        total += count;
        m_cumulative[static_cast<size_t>(i)] = total;
        // Level × count in 64 bits: 255² × 2³² still fits, 32 bits do not.
        sum += static_cast<double>(static_cast<uint64_t>(i) * count);
        sum_of_squares += static_cast<double>(static_cast<uint64_t>(i) * static_cast<uint64_t>(i)) * count;
    }
    m_total = total;
    m_median = 0;
    for (int i = 0; i < m_levels; ++i) {
        // Counts of 1, 1 and 2 have a half of 2, which the running sum reaches at level 1. The
        // half rounds down, so a total of 0 or 1 gives level 0.
        if (m_cumulative[static_cast<size_t>(i)] >= total / 2) {
            m_median = i;
            break;
        }
    }
    m_mean = total != 0 ? sum / total : 0.0;
    const double m2 = total != 0 ? sum_of_squares / total : 0.0;
    // Rounding can leave the mean square slightly below the squared mean; the comparison keeps a
    // negative value out of the root.
    m_std_dev = m2 > m_mean * m_mean ? std::sqrt(m2 - m_mean * m_mean) : 0.0;
    m_statistics_valid = 1;
}

// The level is used as an index unchecked and must lie within 0 to the number of levels less one.
uint32_t CHistogram::GetCumulative(int level) {
    if (!m_statistics_valid)
        ComputeStatistics();
    return m_cumulative[static_cast<size_t>(level)];
}

double CHistogram::GetMean() {
    if (!m_statistics_valid)
        ComputeStatistics();
    return m_mean;
}

int CHistogram::GetMedian() {
    if (!m_statistics_valid)
        ComputeStatistics();
    return m_median;
}

double CHistogram::GetStdDev() {
    if (!m_statistics_valid)
        ComputeStatistics();
    return m_std_dev;
}

int CHistogram::GetHighClipLevel() {
    const uint32_t total = GetTotal();
    // The share of samples that may remain below the clip. With a fraction of 0.25 and counts of
    // 50, 25, 15 and 10, the limit is 75: levels 3 and 2 are taken off and the answer is 1, the
    // level below the last one removed.
    const auto limit = static_cast<uint32_t>((1.0 - GetClipFraction()) * total);
    uint32_t remaining = total;
    int i = m_levels - 1;
    // The walk stops at level 0 at the latest: a caller indexes tables with
    // the answer, and a histogram whose only samples lie on level 0 would
    // otherwise walk below it.
    while (remaining > limit && i >= 0) {
        remaining -= m_counts[static_cast<size_t>(i)];
        --i;
    }
    return std::max(i, 0);
}

int CHistogram::GetLowClipLevel() {
    const uint32_t total = GetTotal();
    const auto limit = static_cast<uint32_t>(GetClipFraction() * total);
    uint64_t sum = 0;
    int first_filled = -1;
    int stop = 0;
    for (int i = 0; i < m_levels; ++i) {
        const uint32_t count = m_counts[static_cast<size_t>(i)];
        sum += count;
        if (count != 0 && first_filled < 0)
            first_filled = i;
        // The answer is the level before the one that reaches the limit. A limit that rounds down
        // to 0 ends the walk at level 0.
        if (sum >= limit) {
            stop = i > 0 ? i - 1 : 0;
            break;
        }
    }
    // A stop close to the first filled level, or below it, gives way to that level: with the first
    // at 10, a stop of 9 or 13 returns 10, while 14 stays 14.
    if (first_filled >= 0 && stop - first_filled <= 3)
        return first_filled;
    return stop;
}

namespace {

// The first level at or after start at which the running sum exceeds
// target; the levels up to the last one when it never does.
int walk_to(const std::vector<uint64_t>& counts, int start, uint64_t& sum, uint64_t target) {
    const int levels = static_cast<int>(counts.size());
    for (int i = start; i < levels; ++i) {
        sum += counts[static_cast<size_t>(i)];
        if (sum > target)
            return i;
    }
    return levels;
}

double gamma_of_level(int level, double share, int last) {
    if (level == 0)
        return 10.0;
    return std::log(static_cast<double>(level) / last) / std::log(share);
}

}  // namespace

float CHistogram::AutoGamma(int low, int high) const {
    if (m_levels <= 0)
        return 1.2f;
    CLkTable stretch(m_levels);
    stretch.SetGammaRange(1.0f, high, low);
    std::vector<uint64_t> mapped(static_cast<size_t>(m_levels), 0);
    // The counts are regrouped through the table for low and high first, so the gamma is measured
    // on the levels as they are after that mapping.
    for (int i = 0; i < m_levels; ++i)
        mapped[static_cast<size_t>(*stretch.At(i))] += m_counts[static_cast<size_t>(i)];
    uint64_t total = 0;
    for (uint64_t count : mapped)
        total += count;
    const auto target24 = static_cast<uint64_t>(static_cast<double>(total) * 0.24);
    const auto target48 = static_cast<uint64_t>(static_cast<double>(total) * 0.48);
    const auto target72 = static_cast<uint64_t>(static_cast<double>(total) * 0.72);
    uint64_t sum = 0;
    // The sum carries over from walk to walk, and each walk starts one level further on. With
    // every sample on level 40 of 256, the three levels are therefore 40, 41 and 42. With no
    // samples, all three walks run off the end, the exponents fall below 1 and the result is 1.2.
    const int l24 = walk_to(mapped, 0, sum, target24);
    const int l48 = walk_to(mapped, l24 + 1, sum, target48);
    const int l72 = walk_to(mapped, l48 + 1, sum, target72);
    const int last = m_levels - 1;
    const double g24 = gamma_of_level(l24, 0.25, last);
    const double g48 = gamma_of_level(l48, 0.5, last);
    const double g72 = gamma_of_level(l72, 0.75, last);
    double gamma;
    // Dark and middle exponents both below 1 lead to a fixed gamma. If only one is below 1, the
    // other is raised by 15 percent; otherwise the smaller is raised by 25 percent, so 1.3 and 1.2
    // give 1.5.
    if (g48 < 1.0 && g24 < 1.0)
        gamma = g72 < 1.0 ? 1.2 : 1.4;
    else if (g48 < 1.0)
        gamma = g24 * 1.15;
    else if (g24 < 1.0)
        gamma = g48 * 1.15;
    else
        gamma = std::min(g48, g24) * 1.25;
    // This is a fallback and not a cap: 1.8 and 1.7 would give 2.125 and end at 1.6, below what
    // slightly smaller exponents produce.
    if (gamma > 2.0)
        gamma = 1.6;
    return static_cast<float>(gamma);
}

// Otsu's method: tries each level as the border between a dark and a bright class, keeps the one
// with the largest variance between the classes and returns a value 15 below it.
int CHistogram::AutoThreshold() {
    // Stays in place when no split has two filled classes, as with no samples or all on one level;
    // the result is then 113.
    constexpr int kNoVariance = 128;
    const uint32_t total = GetTotal();
    int last = 0;
    for (int i = m_levels - 1; i > 0; --i) {
        if (m_counts[static_cast<size_t>(i)] != 0) {
            last = i;
            break;
        }
    }
    int best = kNoVariance;
    if (total != 0) {
        float mean_total = 0.0f;
        for (int i = 0; i <= last; ++i)
            mean_total += static_cast<float>(i) * (static_cast<float>(m_counts[static_cast<size_t>(i)]) / total);
        float weight = 0.0f;
        float mean = 0.0f;
        float best_variance = 0.0f;
        for (int i = 0; i <= last; ++i) {
            const float p = static_cast<float>(m_counts[static_cast<size_t>(i)]) / total;
            weight += p;
            mean += static_cast<float>(i) * p;
            // Zero while one of the classes is empty, where the variance would divide by zero.
            const float denominator = (1.0f - weight) * weight;
            if (denominator == 0.0f)
                continue;
            const float between = mean_total * weight - mean;
            // With half the samples on level 50 and half on 200, the overall mean is 125. At level
            // 50 the weight is 0.5 and the partial mean 25, so the variance is 37.5 squared over
            // 0.25, or 5625. Levels 51 to 199 tie with it, 50 stays, and the method returns 35.
            const float variance = between * between / denominator;
            if (variance > best_variance) {  // ties keep the lower level
                best_variance = variance;
                best = i;
            }
        }
    }
    return std::clamp(best - 15, 0, 255);
}

void CHistogram::Smooth() {
    if (m_levels < 3)
        return;
    // The copy is 64 bits wide because the weighted sum below can reach 16 times a full 32-bit
    // count.
    std::vector<uint64_t> filled(m_counts.begin(), m_counts.end());
    // Gaps are filled from the original counts, so one filled gap does not feed the next: 8, 0, 0,
    // 4 becomes 8, 4, 2, 4.
    for (int i = 1; i <= m_levels - 2; ++i) {
        if (m_counts[static_cast<size_t>(i)] == 0)
            filled[static_cast<size_t>(i)] =
                (uint64_t{m_counts[static_cast<size_t>(i - 1)]} + m_counts[static_cast<size_t>(i + 1)]) >> 1;
    }
    // The weights 1, 3, 8, 3 and 1 add up to 16, which the shift by 4 divides out, so a flat
    // stretch keeps its height. The two levels at each end lack a full set of neighbours and keep
    // their counts.
    for (int i = 2; i <= m_levels - 3; ++i) {
        const size_t k = static_cast<size_t>(i);
        const uint64_t weighted =
            filled[k - 2] + 3 * filled[k - 1] + 8 * filled[k] + 3 * filled[k + 1] + filled[k + 2];
        m_counts[k] = static_cast<uint32_t>(weighted >> 4);
    }
    clear_cache();
}
