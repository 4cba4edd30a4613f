/*
 * Checks how a library is opened at run time, its functions bound by name to typed pointers, and
 * anything missing told in one error text. Binding comes first and Usable() is asked afterwards,
 * because a function that is not found also makes the library unusable.
 */
#include "machine/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>

#include "machine/frontend/curses_library.h"
#include "machine/frontend/freetype_library.h"
#include "machine/frontend/png_library.h"
#include "machine/media/archive_library.h"
#include "machine/zlib_library.h"

namespace machine {
namespace {

// Runs the real loaders, so the host must have all five libraries installed.
TEST(SharedLibrary, TheDistributionsLibrariesGiveEveryFunctionUsed) {
  std::string error;
  EXPECT_NE(LoadArchiveLibrary(&error), nullptr) << error;
  EXPECT_NE(LoadZlibLibrary(&error), nullptr) << error;
  EXPECT_NE(LoadPngLibrary(&error), nullptr) << error;
  EXPECT_NE(LoadFreeTypeLibrary(&error), nullptr) << error;
  EXPECT_NE(LoadCursesLibrary(&error), nullptr) << error;
}

TEST(SharedLibrary, AFunctionIsBoundByItsName) {
  SharedLibrary so("libm.so.6", "libc6");
  double (*cosine)(double) = nullptr;
  // The name alone selects the function; its signature is taken from the pointer's type, and
  // nothing compares the two.
  so.Bind(cosine, "cos");
  ASSERT_TRUE(so.Usable()) << so.Error();
  EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibrary, WhatIsMissingAndThePackageAreNamed) {
  SharedLibrary absent("libtarn-absent.so.0", "libtarn-absent0");
  void (*fn)() = nullptr;
  absent.Bind(fn, "anything");
  EXPECT_FALSE(absent.Usable());
  EXPECT_EQ(fn, nullptr);
  // The text between the parentheses is left unchecked, so the fixed parts before and after it are
  // compared separately.
  EXPECT_EQ(absent.Error().rfind("libtarn-absent.so.0 cannot be loaded (", 0), 0u)
      << absent.Error();
  EXPECT_NE(absent.Error().find("); install the package libtarn-absent0"), std::string::npos);

  SharedLibrary lacking("libm.so.6", "libc6");
  lacking.Bind(fn, "tarn_no_such_function");
  double (*cosine)(double) = nullptr;
  // A later bind that succeeds does not undo the failure: the error still names the function that
  // was missing.
  lacking.Bind(cosine, "cos");
  EXPECT_FALSE(lacking.Usable());
  EXPECT_EQ(lacking.Error(),
            "libm.so.6 has no function tarn_no_such_function; install the package libc6 of this "
            "distribution");
}

}  // namespace
}  // namespace machine
