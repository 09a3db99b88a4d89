#pragma once

// UTF-8 inside the program, UTF-16 for the system's W functions. Windows only.
#include <string>
#include <string_view>

namespace kelvanor::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

/// A path for the W functions: "/" as "\", and one of 248 characters or
/// more made absolute and given the "\\?\" form that lifts the length limit.
std::wstring WidePath(std::string_view utf8);

/// The system's words for an error code, without the line end.
std::string ErrorText(unsigned long code);

}  // namespace kelvanor::win
