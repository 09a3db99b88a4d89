#pragma once

#include <string>

namespace kelvanor {

/// The current local date and time in the locale's short form ("%x %X"),
/// or the moment SOURCE_DATE_EPOCH names when it is set, so that reports
/// can be reproduced byte for byte.
std::string LocalDateTimeText();

}  // namespace kelvanor
