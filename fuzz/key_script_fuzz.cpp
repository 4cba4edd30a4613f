// Key scripts come from users' files: the parser must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/frontend/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<machine::KeyAction> actions;
  machine::KeyScriptError error;
  machine::ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size), &actions,
                          &error);
  return 0;
}
