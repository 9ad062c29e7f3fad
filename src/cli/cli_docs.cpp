#include "cli/cli_docs.h"

#include <algorithm>

#include "cli/cli.h"

namespace {
bool IsOptionChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Text for roff: backslashes escaped, option dashes as \- (so they copy as
// hyphen-minus), and a line that begins with a control character kept as text.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' || text[i - 1] == '[' ||
                          text[i - 1] == '(' || text[i - 1] == '\n'))
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Help text: lines indented in the table stay lines of their own.
std::string RoffParagraph(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] == ' ') {
      out += ".br\n" + Roff(line) + "\n.br\n";
    } else if (!line.empty()) {
      out += Roff(line) + "\n";
    }
    start = end + 1;
  }
  return out;
}

// A macro's arguments: quotes would end them.
std::string RoffArguments(const std::string& text) {
  std::string out;
  for (char c : Roff(text)) out += c == '"' ? std::string("\\(dq") : std::string(1, c);
  return out;
}

std::string CommandWords(const TCliCommand& c) { return c.name.empty() ? c.group : c.group + " " + c.name; }

std::vector<std::string> Groups() {
  std::vector<std::string> groups;
  for (const auto& c : CliCommands())
    if (std::find(groups.begin(), groups.end(), c.group) == groups.end()) groups.push_back(c.group);
  return groups;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}
}  // namespace

std::vector<std::string> CliCommandOptions(const std::string& synopsis, const std::string& help) {
  std::vector<std::string> options;
  const std::string text = synopsis + "\n" + help;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (text.compare(i, 2, "--") != 0 || !(text[i + 2] >= 'a' && text[i + 2] <= 'z')) continue;
    if (i > 0 && (IsOptionChar(text[i - 1]) || text[i - 1] == '\'')) continue;
    size_t end = i + 2;
    while (end < text.size() && IsOptionChar(text[end])) ++end;
    std::string option = text.substr(i, end - i);
    while (option.back() == '-') option.pop_back();
    if (option != "--help" && std::find(options.begin(), options.end(), option) == options.end())
      options.push_back(option);
    i = end - 1;
  }
  return options;
}

std::string CliManPage() {
  std::string page;
  page += ".TH KRANTEL\\-CLI 1 \"\" \"Krantel 1.0\" \"User Commands\"\n";
  page += ".SH NAME\nkrantel\\-cli \\- " + Roff(kCliDescription) + "\n";
  page += ".SH SYNOPSIS\n.B krantel\\-cli\n[\\fB\\-\\-log\\fR \\fIFILE\\fR]\n\\fICOMMAND\\fR ...\n.br\n";
  page += ".B krantel\\-cli\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n";
  page +=
      ".SH DESCRIPTION\n"
      "Console commands over the same code as the editor, \\fBkrantel\\fR(1), for batch work and scripts.\n"
      "Results go to standard output, errors to standard error, and nothing asks a question.\n"
      "A command that needs a game folder takes it as an argument; a \\fIKrantel.ini\\fR in the\n"
      "working folder, when there is one, is read first (sound names, the archive's name).\n";
  page += ".SH COMMANDS\n";
  for (const auto& c : CliCommands()) {
    page += ".TP\n.B " + RoffArguments(CliUsageLine(c)) + "\n";
    page += Roff(c.summary) + (!c.summary.empty() && c.summary.back() == '.' ? "\n" : ".\n");
    if (!c.help.empty()) page += ".IP\n" + RoffParagraph(c.help);
  }
  page += ".SH OPTIONS\n";
  page +=
      ".TP\n.BI \\-\\-log \" FILE\"\nBefore the command: writes the log of the readers and writers to \\fIFILE\\fR.\n";
  page +=
      ".TP\n.BR \\-\\-help \", \" \\-h\nAlone: the list of commands. After a group: its commands. After a\n"
      "command, anywhere among its arguments: the command's own help, and nothing is done.\n";
  // Every option of the table, with the commands that take it.
  std::vector<std::pair<std::string, std::vector<std::string>>> options;
  for (const auto& c : CliCommands()) {
    for (const std::string& option : CliCommandOptions(c.synopsis, c.help)) {
      auto found = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == option; });
      if (found == options.end()) {
        options.push_back({option, {}});
        found = options.end() - 1;
      }
      found->second.push_back(CommandWords(c));
    }
  }
  for (const auto& [option, users] : options) {
    page += ".TP\n.B " + RoffArguments(option) + "\nTaken by ";
    for (size_t i = 0; i < users.size(); ++i) page += (i ? ", " : "") + std::string("\\fB") + users[i] + "\\fR";
    page += "; see there.\n";
  }
  page += ".SH EXIT STATUS\n0 on success, 1 on failure, 2 on a usage error.\n";
  page += ".SH SEE ALSO\n\\fBkrantel\\fR(1), \\fBrenvox\\fR(1)\n";
  return page;
}

std::string CliBashCompletion() {
  std::string s;
  s += "# bash completion for krantel-cli, made from its command table.\n";
  s += "_krantel_cli() {\n";
  s += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i words=()\n";
  s += "  if [[ $prev == --log ]]; then COMPREPLY=($(compgen -f -- \"$cur\")); return; fi\n";
  s += "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  s += "    if [[ ${COMP_WORDS[i]} == --log ]]; then ((i++)); continue; fi\n";
  s += "    words+=(\"${COMP_WORDS[i]}\")\n";
  s += "  done\n";
  s += "  if [[ ${#words[@]} -eq 0 ]]; then\n";
  s += "    COMPREPLY=($(compgen -W \"" + Joined(Groups()) + " --log --help\" -- \"$cur\"))\n";
  s += "    return\n  fi\n";
  s += "  local names=\"\"\n  case ${words[0]} in\n";
  for (const std::string& group : Groups()) {
    std::vector<std::string> names;
    for (const auto& c : CliCommands())
      if (c.group == group && !c.name.empty()) names.push_back(c.name);
    if (!names.empty()) s += "    " + group + ") names=\"" + Joined(names) + "\" ;;\n";
  }
  s += "  esac\n";
  s += "  if [[ ${#words[@]} -eq 1 && -n $names ]]; then\n";
  s += "    COMPREPLY=($(compgen -W \"$names --help\" -- \"$cur\"))\n";
  s += "    return\n  fi\n";
  s += "  local options=\"--help\"\n  case \"${words[0]} ${words[1]}\" in\n";
  for (const auto& c : CliCommands()) {
    std::vector<std::string> options = CliCommandOptions(c.synopsis, c.help);
    options.push_back("--help");
    s += "    \"" + c.group + " " + (c.name.empty() ? "\"*" : c.name + "\"") + ") options=\"" + Joined(options) +
         "\" ;;\n";
  }
  s += "  esac\n";
  s += "  if [[ $cur == -* ]]; then\n";
  s += "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
  s += "  else\n";
  s += "    COMPREPLY=($(compgen -f -- \"$cur\"))\n";
  s += "  fi\n";
  s += "}\n";
  s += "complete -o filenames -F _krantel_cli krantel-cli\n";
  return s;
}
