#include "clock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "text.h"

namespace kelvanor {

std::string LocalDateTimeText() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    if (auto [ptr, ec] = std::from_chars(epoch, end, seconds); ec == std::errc{} && ptr == end)
      now = static_cast<std::time_t>(seconds);
  }
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buffer[128];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &local);
  // The locale may not be UTF-8; decode like any other text from outside.
  return text::DecodeFileText(std::string_view(buffer, n));
}

}  // namespace kelvanor
