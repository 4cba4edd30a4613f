/*
 * Turns the argument vector into a MachineConfig by finding the table row of each option and
 * calling its handler. ParseCommandLine splits name from value, and the handlers write through the
 * shared OptionParse; a false return ends the loop. Only after a loop without error or stop is the
 * environment read and Finish run, which fills in the defaults and makes the checks that depend on
 * several options. The same table supplies the help text and the suggestions for mistyped names.
 */
#include "machine/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "machine/bios/video.h"
#include "machine/command_line_options.h"
#include "machine/exit_status.h"

namespace machine {
namespace {

constexpr size_t kHelpColumn = 19;

// A row of a short option: "-A", or "-C" standing for -C ... -Z.
bool IsShort(const Option& o) { return o.name && o.name[1] != '-'; }

// A range row is judged by its letters alone. Another row matches when its name or alias is
// exactly a dash and the letter, which is how -h finds --help.
bool MatchesShort(const Option& o, char letter) {
  if (o.lastLetter) return letter >= o.name[1] && letter <= o.lastLetter;
  for (const char* name : {o.name, o.alias})
    if (name && name[1] != '-' && name[1] == letter && !name[2]) return true;
  return false;
}

// The first match wins, so a range row must not stand before a single-letter row that it covers.
const Option* FindShort(char letter) {
  for (const Option& o : OptionTable())
    if (o.name && MatchesShort(o, letter)) return &o;
  return nullptr;
}

// The steps from a to b by inserting, deleting, changing or swapping two
// neighbouring characters, at most limit + 1.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit) {
  // The distance is at least the difference in length, so such a pair is settled without filling
  // the table.
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  // d[i][j] is the distance between the first i characters of a and the first j of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t change = d[i - 1][j - 1] + (a[i - 1] != b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, change});
      // A swap costs one step: "--kesy" is 1 away from "--keys", where two changes would make it
      // 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The long option a mistyped one most likely meant: the nearest by a few
// edits of its lower-case spelling, else the longest one it starts with
// ("--screens-dir"); null when none is near.
const char* NearestLong(std::string_view given) {
  std::string lower(given);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The dashes count in the length, so up to four characters after them allow one edit and longer
  // names two.
  const size_t limit = lower.size() <= 6 ? 1 : 2;
  const char* best = nullptr;
  size_t bestDistance = limit + 1;
  const char* longestStart = nullptr;
  for (const Option& o : OptionTable()) {
    if (!o.name || IsShort(o)) continue;
    std::string_view name = o.name;
    size_t distance = EditDistance(lower, name, limit);
    // As bestDistance starts at limit + 1, a distance equal to the limit still qualifies. Among
    // equals the earlier row stays.
    if (distance < bestDistance) {
      best = o.name;
      bestDistance = distance;
    }
    bool starts = lower.size() > name.size() && lower.compare(0, name.size(), name) == 0;
    // "--screens-dir" starts with both "--screen" and "--screens"; the longer one is offered.
    if (starts && (!longestStart || name.size() > std::string_view(longestStart).size()))
      longestStart = o.name;
  }
  return best ? best : longestStart;
}

// The row of a long option given in full or by an unambiguous start of its
// name, as getopt_long takes them; null with *error otherwise.
const Option* FindLong(std::string_view given, std::string* error) {
  std::vector<const Option*> starts;
  for (const Option& o : OptionTable()) {
    if (!o.name || IsShort(o)) continue;
    std::string_view name = o.name;
    // An exact name wins at once, so "--screen" is not ambiguous although "--screens" starts with
    // it too.
    if (name == given) return &o;
    // At least one character must follow the dashes, or "--=x" would fit all long options.
    if (given.size() > 2 && name.substr(0, given.size()) == given) starts.push_back(&o);
  }
  if (starts.size() == 1) return starts[0];
  if (starts.size() > 1) {
    *error = "option '" + std::string(given) + "' is ambiguous; it may be";
    // For "--re" the list reads " --report, --record-keys or --record".
    for (size_t i = 0; i < starts.size(); ++i)
      *error += std::string(i == 0                   ? " "
                            : i + 1 == starts.size() ? " or "
                                                     : ", ") +
                starts[i]->name;
    return nullptr;
  }
  *error = "unknown option '" + std::string(given) + "'";
  if (const char* meant = NearestLong(given))
    *error += "; did you mean " + std::string(meant) + "?";
  return nullptr;
}

// "  -C DIR ... -Z DIR", "  --keys FILE", "  --help, -h".
std::string HelpLabel(const Option& o) {
  std::string label = std::string("  ") + o.name;
  if (o.argument) label += std::string(" ") + o.argument;
  if (o.lastLetter) {
    label += std::string(" ... -") + o.lastLetter;
    if (o.argument) label += std::string(" ") + o.argument;
  }
  if (o.alias) label += std::string(", ") + o.alias;
  return label;
}

std::string MakeUsage() {
  std::string text;
  for (const Option& o : OptionTable()) {
    if (o.exitStatuses) {
      text += std::string(ExitStatusHelp()) + "\n";
      continue;
    }
    if (!o.name) {
      text += std::string(o.help) + "\n";
      continue;
    }
    std::string line = HelpLabel(o);
    // A long label gets its help on the next line.
    if (line.size() + 2 > kHelpColumn) line += "\n";
    // Pads to column 19. "  --keys FILE" has 13 characters and gets 6 spaces; a label over 17 has
    // moved to its own line above, so the help line gets all 19.
    line.append(kHelpColumn - (line.back() == '\n' ? 0 : line.size()), ' ');
    for (const char* h = o.help; *h; ++h) {
      line += *h;
      if (*h == '\n') line.append(kHelpColumn, ' ');
    }
    text += line + "\n";
  }
  return text;
}

void ReadEnvironment(const Environment& env, MachineConfig* c) {
  const char* noColor = env("NO_COLOR");
  c->noColor = noColor && *noColor;
}

// Checks that involve several options, once all are read.
bool Finish(const OptionParse& p, CommandLine* cl) {
  MachineConfig& c = cl->config;
  // The defaults wait until here because -B and --display may stand anywhere on the command line.
  // An explicit --floppies 1 together with -B is an error, not a default to raise.
  if (!p.floppiesGiven) c.floppies = c.driveB ? 2 : 1;
  if (c.driveB && c.floppies < 2) {
    cl->error = "-B needs a second floppy drive (--floppies 2)";
    return false;
  }
  if (!p.modeGiven) c.mode = c.display == Display::kMono ? 7 : 3;
  if (!IsTextModeOf(c.display, c.mode)) {
    cl->error = c.display == Display::kMono ? "a mono display has only mode 7"
                                            : "--mode takes a text mode: 0, 1, 2 or 3";
    return false;
  }
  return true;
}

}  // namespace

const char* UsageText() {
  // Built at the first call and kept, so the returned pointer stays valid afterwards.
  static const std::string text = MakeUsage();
  return text.c_str();
}

CommandLine ParseCommandLine(int argc, const char* const* argv, const Environment& env) {
  CommandLine cl;
  OptionParse p{.cl = cl, .option = {}};
  for (int i = 1; i < argc && !p.stop; ++i) {
    std::string_view arg = argv[i];
    // No plain arguments are accepted, so anything after "--" is an error.
    if (arg == "--") {
      if (i + 1 < argc) cl.error = "unexpected argument '" + std::string(argv[i + 1]) + "'";
      break;
    }
    // This also refuses an empty argument and a lone "-"; as an option's value a "-" is consumed
    // below and does not come here.
    if (arg.size() < 2 || arg[0] != '-') {
      cl.error = "unexpected argument '" + std::string(arg) + "' (options start with -)";
      break;
    }
    if (arg[1] == '-') {
      // --name, --name=value, or the start of a name that only one option has.
      size_t equals = arg.find('=');
      // The name ends at the first '=', so "--keys=a=b" has the value "a=b". Without one, substr
      // takes the whole argument.
      const Option* o = FindLong(arg.substr(0, equals), &cl.error);
      if (!o) break;
      // The table's spelling, so that messages show "--display" even when "--disp" was typed.
      p.option = o->name;
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!o->argument) {
          cl.error = std::string(p.option) + " takes no value";
          break;
        }
        value = arg.substr(equals + 1);
      } else if (o->argument && i + 1 < argc) {
        // The next argument is taken whatever it looks like, even with a leading dash. If none is
        // left, the value stays empty and the handler judges it.
        value = argv[++i];
      }
      if (!o->handler(p, value)) break;
      continue;
    }
    // -X, -Xvalue or -X value.
    const Option* o = FindShort(arg[1]);
    // The option as typed, not the row's name: OnFixed reads its drive letter from here.
    p.option = arg.substr(0, 2);
    if (!o) {
      cl.error = "unknown option '" + std::string(p.option) + "'";
      // Suggests the capital for a small letter, such as -A for -a, if the table has it.
      char upper = char(std::toupper(static_cast<unsigned char>(arg[1])));
      if (upper != arg[1] && FindShort(upper))
        cl.error += "; did you mean -" + std::string(1, upper) + "?";
      break;
    }
    std::string_view value = arg.substr(2);
    if (!o->argument && !value.empty()) {
      cl.error = std::string(p.option) + " takes no value";
      break;
    }
    if (o->argument && value.empty() && i + 1 < argc) value = argv[++i];
    if (!o->handler(p, value)) break;
  }
  // Returns before the combined checks, so --help works even after options that do not fit
  // together.
  if (!cl.error.empty() || p.stop) return cl;
  ReadEnvironment(env ? env : Environment([](const char* name) { return std::getenv(name); }),
                  &cl.config);
  Finish(p, &cl);
  return cl;
}

}  // namespace machine
