#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Text as the program handles it: UTF-8 in memory, lengths in code points,
/// order by code point (which byte order of UTF-8 already gives).
namespace kelvanor::text {

/// Decodes bytes read from a file into UTF-8. Valid UTF-8 sequences are kept;
/// every other byte is taken as its Windows-1252 character.
std::string DecodeFileText(std::string_view bytes);

/// The same, into out (whose storage is reused).
void DecodeFileTextInto(std::string& out, std::string_view bytes);

/// Number of code points in UTF-8 text.
std::size_t Length(std::string_view utf8);

/// The text after its first n code points, or nothing when it is shorter than n.
std::optional<std::string_view> DropChars(std::string_view utf8, std::size_t n);

/// Lower- and upper-casing of the letters of Windows-1252 (ASCII, Latin-1,
/// Š Œ Ž Ÿ and their small forms); every other character is kept.
std::string ToLower(std::string_view utf8);
std::string ToUpper(std::string_view utf8);
/// Lower-casing into out, whose storage is reused: names are lower-cased for
/// every lookup.
void ToLowerInto(std::string& out, std::string_view utf8);

/// Removes the space character (not tabs) at both ends, or at the left only.
std::string_view TrimSpaces(std::string_view s);
std::string_view TrimLeftSpaces(std::string_view s);
/// Removes spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view s);

/// Appends a code point to UTF-8 text.
void AppendCodePoint(std::string& out, char32_t cp);

}  // namespace kelvanor::text
