// Processes on Windows. Programs get a command line quoted from the argument
// vector (WindowsCommandLine), never one made for cmd.exe.
#ifdef _WIN32
#include <climits>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/windows_api.h"

namespace {
// The editor has no console: a console program it runs would open a window
// of its own, so it gets none. Programs run from a console share it.
DWORD ConsoleFlags() { return GetConsoleWindow() ? 0 : CREATE_NO_WINDOW; }

int ExitStatus(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return -1;
  // A crash ends a program with an NTSTATUS (high bit set); like a signal on
  // POSIX, it is no exit status.
  return code > static_cast<DWORD>(INT_MAX) ? -1 : static_cast<int>(code);
}

// Starts the program; the handles of its process, or false.
bool Launch(const std::vector<std::string>& argv, bool inheritHandles, DWORD flags, STARTUPINFOA& startup,
            PROCESS_INFORMATION& info) {
  if (argv.empty() || argv[0].empty()) return false;
  std::string line = WindowsCommandLine(argv);
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, inheritHandles, flags, nullptr, nullptr, &startup,
                        &info) != 0;
}

// The program writes where this one writes, as children do on POSIX.
STARTUPINFOA StandardHandles(HANDLE output) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return startup;
}
}  // namespace

int RunProcess(const std::vector<std::string>& argv) {
  STARTUPINFOA startup = StandardHandles(GetStdHandle(STD_OUTPUT_HANDLE));
  PROCESS_INFORMATION info{};
  if (!Launch(argv, true, ConsoleFlags(), startup, info)) return -1;
  CloseHandle(info.hThread);
  int status = ExitStatus(info.hProcess);
  CloseHandle(info.hProcess);
  return status;
}

int RunProcessOutput(const std::vector<std::string>& argv, std::string& output) {
  output.clear();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // the child must not hold the pipe open
  STARTUPINFOA startup = StandardHandles(writeEnd);
  PROCESS_INFORMATION info{};
  bool started = Launch(argv, true, ConsoleFlags(), startup, info);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return -1;
  }
  CloseHandle(info.hThread);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(readEnd);
  int status = ExitStatus(info.hProcess);
  CloseHandle(info.hProcess);
  return status;
}

bool StartProcess(const std::vector<std::string>& argv) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Its own process group, so a Ctrl+C meant for this program spares it.
  if (!Launch(argv, false, CREATE_NEW_PROCESS_GROUP, startup, info)) return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

TStartedProcess StartProcessWatched(const std::vector<std::string>& argv, int watchMs) {
  TStartedProcess result;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!Launch(argv, false, CREATE_NEW_PROCESS_GROUP, startup, info)) return result;
  result.started = true;
  CloseHandle(info.hThread);
  if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(watchMs < 0 ? 0 : watchMs)) == WAIT_OBJECT_0) {
    result.ended = true;
    result.status = ExitStatus(info.hProcess);
  }
  CloseHandle(info.hProcess);
  return result;
}

bool OpenWithSystem(const std::string& path) {
  if (FileType(path) != TFileType::File) return false;
  HINSTANCE result = ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  // A name without an extension is tried with each of PATHEXT's.
  std::vector<std::string> extensions{""};
  if (ExtractExt(name).empty()) {
    std::string pathext = GetEnv("PATHEXT");
    if (pathext.empty()) pathext = ".COM;.EXE;.BAT;.CMD";
    size_t start = 0;
    while (start <= pathext.size()) {
      size_t end = pathext.find(';', start);
      if (end == std::string::npos) end = pathext.size();
      if (end > start) extensions.push_back(pathext.substr(start, end - start));
      start = end + 1;
    }
  }
  auto found = [&](const std::string& base) -> std::string {
    for (const std::string& ext : extensions)
      if (FileType(base + ext) == TFileType::File) return base + ext;
    return "";
  };
  if (name.find_first_of("\\/:") != std::string::npos) return found(name);
  std::string path = GetEnv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = end > start ? path.substr(start, end - start) : std::string(".");
    start = end + 1;
    std::string hit = found(WithTrailingSeparator(dir) + name);
    if (!hit.empty()) return hit;
  }
  return "";
}
#endif
