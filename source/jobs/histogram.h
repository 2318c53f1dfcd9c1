// CHistogram: samples per level of one image channel, and what the tone
// tools derive from them: totals, mean, median, deviation, the clip levels
// of the automatic white and black points, an automatic gamma, an automatic
// line-art threshold and a smoothed curve for display. Image buffers fill
// it (image_buffer.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CHistogram {
public:
    static constexpr int kDefaultLevels = 256;

    // The counts are zero here, though callers still clear before counting.
    explicit CHistogram(int levels = kDefaultLevels);
    CHistogram(const CHistogram& other) = default;
    CHistogram& operator=(const CHistogram& other) = default;
    virtual ~CHistogram();

    // The share of samples the clip levels cut off at each end.
    virtual double GetClipFraction() const { return 0.0035; }

    void Resize(int levels);
    void Clear();
    void Assign(const CHistogram& other);
    // The count of a level, through which callers count; counting through
    // it leaves earlier statistics stale until the next Clear or Assign.
    uint32_t* At(int level) { return &m_counts[static_cast<size_t>(level)]; }
    uint32_t GetValue(int level) const { return m_counts[static_cast<size_t>(level)]; }
    int GetCount() const { return m_levels; }

    uint32_t GetTotal();
    uint32_t GetMax() const;
    // The k-th largest distinct count (1 = the largest); 0 when none is left.
    uint32_t GetNthLargest(int k) const;
    uint32_t GetCumulative(int level);
    double GetMean();
    int GetMedian();
    double GetStdDev();
    void ComputeStatistics();

    int GetHighClipLevel();
    int GetLowClipLevel();
    float AutoGamma(int low, int high) const;
    int AutoThreshold();
    void Smooth();

private:
    void clear_cache();

    int m_levels = 0;
    std::vector<uint32_t> m_counts;
    std::vector<uint32_t> m_cumulative;
    uint32_t m_total = 0;  // 0: not computed yet
    double m_mean = 0.0;
    double m_std_dev = 0.0;
    int m_median = 0;
    int m_statistics_valid = 0;
};
