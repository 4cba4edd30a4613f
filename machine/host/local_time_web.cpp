#include <emscripten.h>

#include <cmath>

#include "machine/host/local_time.h"

namespace machine::host {
namespace {

// The page's time_t ends in 2038; the script engine's dates reach far past
// 2107, in the time zone of the browser (or TZ under node).
EM_JS(double, JsOffsetMinutes, (double seconds), {
  var d = new Date(seconds * 1000);
  return isNaN(d.getTime()) ? NaN : -d.getTimezoneOffset();
});

EM_JS(double, JsNowMs, (), { return Date.now(); });

}  // namespace

bool LocalOffset(int64_t seconds, int64_t* offset) {
  double minutes = JsOffsetMinutes(double(seconds));
  if (std::isnan(minutes)) return false;
  *offset = int64_t(minutes) * 60;
  return true;
}

void Now(int64_t* seconds, int* micros) {
  double ms = JsNowMs();
  double whole = std::floor(ms / 1000);
  *seconds = int64_t(whole);
  *micros = int((ms - whole * 1000) * 1000);
}

void SleepMs(int ms) { emscripten_sleep(unsigned(ms)); }

}  // namespace machine::host
