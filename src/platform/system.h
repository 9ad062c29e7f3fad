// Processes, clock, date and random numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the program (argv[0] is looked up on PATH) and waits; the exit status,
// or -1 when it could not be started or did not end by itself. Never goes
// through a shell.
int RunProcess(const std::vector<std::string>& argv);
// Like RunProcess, but collects what the program writes to its standard
// output (standard error stays the caller's).
int RunProcessOutput(const std::vector<std::string>& argv, std::string& output);
// Starts the program without waiting; false when it could not be started.
bool StartProcess(const std::vector<std::string>& argv);
// Starts the program without waiting for it, then watches it for up to
// watchMs (real time, also in headless runs): a program that fails at once
// tells why only by ending early.
struct TStartedProcess {
  bool started = false;
  bool ended = false;  // within watchMs
  int status = 0;      // its exit status when it ended
};
TStartedProcess StartProcessWatched(const std::vector<std::string>& argv, int watchMs);
// Lets the system open the file without waiting: on Windows its default
// action (ShellExecute; a batch file runs in a console of its own), on POSIX
// a shell script run detached with /bin/sh (the script is the job).
bool OpenWithSystem(const std::string& path);
// A word quoted for /bin/sh: whatever it holds (blanks, quotes, $) it stays
// one word and is never expanded.
std::string ShellQuoted(const std::string& word);
// Finds a program on PATH; "" when missing.
std::string FindProgram(const std::string& name);

std::string GetEnv(const std::string& name);
// Sets or removes a variable for this process and the programs it starts.
bool SetEnv(const std::string& name, const std::string& value);
bool UnsetEnv(const std::string& name);

// The command line Windows programs get for the argument vector: each
// argument quoted so that the C runtime's parser gives it back unchanged
// (exposed for tests).
std::string WindowsCommandLine(const std::vector<std::string>& argv);

uint64_t Millisecs();
// Sleeps; a no-op in headless runs, which never sleep or pace.
void Delay(int ms);

// Headless: scripted runs and tests (SDL's dummy video driver). Set by the
// script runner; also true when SDL_VIDEODRIVER is "dummy" or "offscreen".
bool HeadlessRun();
void SetHeadlessRun(bool on);
// "21 Dec 2026" and "13:05:09"
std::string CurrentDate();
std::string CurrentTime();

void SeedRnd(uint32_t seed);
int Rand(int low, int high);  // inclusive
