#pragma once

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace kelvanor {

/// The source of pivot draws: uniform values in [0, 1), never seeded, so
/// every run draws the same sequence.
class PivotSource {
 public:
  double Next() { return dist_(engine_); }

 private:
  std::minstd_rand engine_;
  std::uniform_real_distribution<double> dist_{0.0, 1.0};
};

/// Sorts rows[lo..hi] ascending by less: a quicksort around a random pivot
/// that partitions by moving a hole. Rows equal to the pivot end above it.
/// It loops on the larger part and recurses on the smaller, which bounds the
/// stack without changing the order reached.
template <typename Row, typename Less>
void QuickSort(std::vector<Row>& rows, std::ptrdiff_t lo, std::ptrdiff_t hi, Less less, PivotSource& random) {
  while (lo < hi) {
    const auto d = static_cast<std::ptrdiff_t>(static_cast<double>(hi - lo + 1) * random.Next()) + lo;
    Row pivot = std::move(rows[d]);
    if (d != lo) rows[d] = std::move(rows[lo]);
    std::ptrdiff_t j = lo;  // the hole, scanning up
    std::ptrdiff_t i = hi;  // scanning down
    for (;;) {
      while (!less(rows[i], pivot)) {
        if (--i <= j) break;
      }
      if (i <= j) break;
      rows[j] = std::move(rows[i]);
      ++j;
      while (j < i && less(rows[j], pivot)) {
        ++j;
      }
      if (j >= i) {
        j = i;
        break;
      }
      rows[i] = std::move(rows[j]);
    }
    rows[j] = std::move(pivot);
    if (j - lo < hi - j) {
      QuickSort(rows, lo, j - 1, less, random);
      lo = j + 1;
    } else {
      QuickSort(rows, j + 1, hi, less, random);
      hi = j - 1;
    }
  }
}

}  // namespace kelvanor
