#pragma once

#include <cstddef>
#include <vector>

namespace kelvanor {

/// Tells the system that the bytes at data will soon all be written, so that
/// it may back them with large pages: a model of millions of lines then
/// costs a few page faults instead of thousands. A hint only; small ranges
/// are left alone.
void ExpectWholeUse(const void* data, std::size_t bytes);

/// Room for n elements in v, hinted as above.
template <class T>
void ReserveForWholeUse(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  ExpectWholeUse(v.data(), v.capacity() * sizeof(T));
}

}  // namespace kelvanor
