// The manual page and the bash completion of krantel-cli, both made from
// the command table that prints --help, so neither can fall behind it.
#pragma once

#include <string>
#include <vector>

// The program's one-line description, the first line of --help.
constexpr const char* kCliDescription = "batch conversions over the Krantel editor's formats";

// Every --option named in the command's synopsis or help, in order, once.
std::vector<std::string> CliCommandOptions(const std::string& synopsis, const std::string& help);
// krantel-cli(1) in roff.
std::string CliManPage();
// A bash completion script for the groups, commands and their options.
std::string CliBashCompletion();
