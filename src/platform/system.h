// Processes, clock, date and random numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the program (argv[0] is looked up on PATH) and waits; the exit status,
// or -1 when it could not be started. Never goes through a shell.
int RunProcess(const std::vector<std::string>& argv);
// Like RunProcess, but collects what the program writes to its standard
// output (standard error stays the caller's).
int RunProcessOutput(const std::vector<std::string>& argv, std::string& output);
// Starts the program without waiting; false when it could not be started.
bool StartProcess(const std::vector<std::string>& argv);
// Lets the system open the file: on POSIX a shell script is run detached
// with /bin/sh (the script is the job); elsewhere the system shell.
bool OpenWithSystem(const std::string& path);
// A word quoted for /bin/sh: whatever it holds (blanks, quotes, $) it stays
// one word and is never expanded.
std::string ShellQuoted(const std::string& word);
// Finds a program on PATH; "" when missing.
std::string FindProgram(const std::string& name);

std::string GetEnv(const std::string& name);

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
