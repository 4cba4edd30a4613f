/*
 * Supplies the time zone offset, the clock and the wait from the host's C library and the C++
 * thread library.
 */
#include <sys/time.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "machine/host/local_time.h"

namespace machine::host {

static_assert(sizeof(std::time_t) == 8, "host times past 2038 need a 64-bit time_t");

bool LocalOffset(int64_t seconds, int64_t* offset) {
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  // Null when the year does not fit tm_year; *offset is then left as it was.
  if (!::localtime_r(&t, &tm)) return false;
  *offset = tm.tm_gmtoff;
  return true;
}

void Now(int64_t* seconds, int* micros) {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  *seconds = tv.tv_sec;
  *micros = int(tv.tv_usec);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace machine::host
