// The functions the page calls into the module directly, outside the
// program's run: they only translate keys and touch no machine.
#include <emscripten.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "machine/bios/pc_keys.h"
#include "machine/frontend/dom_keys.h"
#include "machine/frontend/key_script.h"
#include "machine/frontend/web_events.h"

namespace machine {
namespace {

uint32_t Packed(WebEventKind kind, uint16_t value) { return uint32_t(kind) << 24 | value; }

}  // namespace
}  // namespace machine

extern "C" {

// A keyboard event as a packed key event (web_events.h), or -1 for none.
// mods: 1 Ctrl, 2 Alt, 4 Shift, 8 Meta.
EMSCRIPTEN_KEEPALIVE int tarn_web_dom_key(const char* key, const char* code, int mods) {
  using machine::DomKeyResult;
  DomKeyResult r = machine::DomKeyToPc(
      {key, code, (mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0, (mods & 8) != 0});
  switch (r.kind) {
    case DomKeyResult::Kind::kKey:
      return int(machine::Packed(machine::WebEventKind::kKey, r.key));
    case DomKeyResult::Kind::kBreak:
      return int(machine::Packed(machine::WebEventKind::kBreak, 0));
    case DomKeyResult::Kind::kNone:
      break;
  }
  return -1;
}

// A character of text typed on a phone's keyboard as its PC key code; 0
// when code page 437 has none.
EMSCRIPTEN_KEEPALIVE int tarn_web_char_key(int codePoint) {
  return machine::KeyForCodePoint(char32_t(codePoint));
}

// Key names as a key script gives them, as JSON: {"events": [packed...]}, or
// {"error": "..."} for a bad token or a step that is no key; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* tarn_web_parse_keys(const char* text) {
  std::vector<machine::KeyAction> actions;
  machine::KeyScriptError error;
  nlohmann::json out;
  if (!machine::ParseKeyScript(text, &actions, &error)) {
    out["error"] = "line " + std::to_string(error.line) + ": " + error.message;
  } else {
    nlohmann::json events = nlohmann::json::array();
    for (const machine::KeyAction& a : actions) {
      if (a.kind == machine::KeyAction::Kind::kKey) {
        events.push_back(machine::Packed(machine::WebEventKind::kKey, a.key));
      } else if (a.kind == machine::KeyAction::Kind::kCtrlBreak) {
        events.push_back(machine::Packed(machine::WebEventKind::kBreak, 0));
      } else {
        out["error"] = "line " + std::to_string(a.line) + ": only keys can be typed";
        break;
      }
    }
    if (!out.contains("error")) out["events"] = events;
  }
  return ::strdup(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}
}
