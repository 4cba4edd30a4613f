#include "machine/command_line.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "machine/bios/video.h"
#include "machine/command_line_options.h"
#include "machine/exit_status.h"

namespace machine {
namespace {

constexpr size_t kHelpColumn = 19;

bool Matches(const Option& o, std::string_view name) {
  if (!o.name) return false;
  if (o.lastLetter)
    return name.size() == 2 && name[0] == '-' && name[1] >= o.name[1] && name[1] <= o.lastLetter;
  return name == o.name || (o.alias && name == o.alias);
}

const Option* FindOption(std::string_view name) {
  for (const Option& o : OptionTable())
    if (Matches(o, name)) return &o;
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
  static const std::string text = MakeUsage();
  return text.c_str();
}

CommandLine ParseCommandLine(int argc, const char* const* argv, const Environment& env) {
  CommandLine cl;
  OptionParse p{.cl = cl, .option = {}};
  for (int i = 1; i < argc && !p.stop; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") {
      if (i + 1 < argc) cl.error = "unexpected argument '" + std::string(argv[i + 1]) + "'";
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      cl.error = "unexpected argument '" + std::string(arg) + "' (options start with -)";
      break;
    }
    // --name=value; a short option always takes its value from the next argument.
    size_t equals = arg.substr(0, 2) == "--" ? arg.find('=') : std::string_view::npos;
    p.option = arg.substr(0, equals);
    const Option* o = FindOption(p.option);
    if (!o) {
      cl.error = "unknown option '" + std::string(p.option) + "'";
      break;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!o->argument) {
        cl.error = std::string(p.option) + " takes no value";
        break;
      }
      value = arg.substr(equals + 1);
    } else if (o->argument && i + 1 < argc) {
      value = argv[++i];
    }
    if (!o->handler(p, value)) break;
  }
  if (!cl.error.empty() || p.stop) return cl;
  ReadEnvironment(env ? env : Environment([](const char* name) { return std::getenv(name); }),
                  &cl.config);
  Finish(p, &cl);
  return cl;
}

}  // namespace machine
