#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The terminal and the process as a command-line program meets them, one
// implementation per system (console_posix.cpp, console_windows.cpp).
namespace kelvanor::console {

/// Readies the process: a write past a file size limit fails rather than
/// ending the program; on Windows, text to a console is UTF-8 and standard
/// output passes its bytes unchanged.
void Prepare();

/// The program's arguments as UTF-8, whatever the system's code page.
std::vector<std::string> Arguments(int argc, char** argv);

/// Whether stream is a terminal (a console window), not a file or a pipe.
bool IsTerminal(std::FILE* stream);

/// The terminal's width in characters; 80 when it does not say.
std::size_t Columns(std::FILE* terminal);

}  // namespace kelvanor::console
