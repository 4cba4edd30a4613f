#include <emscripten.h>

#include <cstdio>

// install/main.cpp's main, renamed by the web build.
int TarnInstMain(int argc, char** argv);

// The module's own exit never comes once the program has waited for a key
// (the stack was unwound there): the front end is told the end here.
EM_JS(void, JsRunEnded, (int status), {
  if (Module.tarnRunEnded) Module.tarnRunEnded(status);
});

int main(int argc, char** argv) {
  int status = TarnInstMain(argc, argv);
  std::fflush(nullptr);
  JsRunEnded(status);
  return status;
}
