#include <windows.h>
// After windows.h:
#include <psapi.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <thread>

#include "run_program.h"
#include "windows_text.h"

namespace kelvanor::testing {
namespace {

// One argument as the C runtime splits a command line: quoted, with its
// backslashes doubled where a quote follows them.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring Upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

// This process's environment with env's changes, as CreateProcessW wants it.
std::wstring Environment(const std::map<std::string, std::optional<std::string>>& env) {
  std::map<std::wstring, std::wstring> vars;  // by upper-cased name: Windows ignores case
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) {
    const std::wstring entry = p;
    const std::size_t eq = entry.find(L'=', 1);
    if (eq != std::wstring::npos) vars[Upper(entry.substr(0, eq))] = entry;
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : env) {
    const std::wstring wide = win::Wide(name);
    if (value)
      vars[Upper(wide)] = wide + L"=" + win::Wide(*value);
    else
      vars.erase(Upper(wide));
  }
  std::wstring out;
  for (const auto& [name, entry] : vars) out += entry + L'\0';
  return out + L'\0';
}

std::string ReadAll(HANDLE pipe) {
  std::string data;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) data.append(chunk, n);
  CloseHandle(pipe);
  return data;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::optional<std::string>>& env, const std::string& cwd) {
  std::wstring line;
  AppendQuoted(line, win::Wide(program));
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(line, win::Wide(arg));
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&err_read, &err_write, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  std::wstring environment = Environment(env);
  const std::wstring folder = win::Wide(cwd);
  PROCESS_INFORMATION process{};
  bool started = false;
  DWORD start_error = 0;
  // Under load Wine now and then fails to create a process with
  // ERROR_INTERNAL_ERROR (about once in 30 runs of the suite beside a
  // build, here); nothing of the program ran, so it is started again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::wstring command = line;  // CreateProcessW may change it
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             environment.data(), cwd.empty() ? nullptr : folder.c_str(), &startup, &process);
    start_error = started ? 0 : GetLastError();
    if (start_error != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(nothing);
  ProgramResult result;
  std::thread errors([&] { result.err = ReadAll(err_read); });
  result.out = ReadAll(out_read);
  errors.join();
  if (!started) {
    result.err = program + ": cannot start: " + win::ErrorText(start_error);
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
  PROCESS_MEMORY_COUNTERS memory{};
  if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
    result.max_rss_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace kelvanor::testing
