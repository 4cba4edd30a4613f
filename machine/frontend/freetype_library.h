#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "machine/shared_library.h"

namespace machine {

// The package that brings the library.
inline constexpr const char* kFreeTypePackage = "libfreetype6";

// clang-format off
#define TARN_FREETYPE_FUNCTIONS(X) \
  X(FT_Init_FreeType) \
  X(FT_Done_FreeType) \
  X(FT_New_Memory_Face) \
  X(FT_Done_Face) \
  X(FT_Select_Size) \
  X(FT_Select_Charmap) \
  X(FT_Set_Charmap) \
  X(FT_Get_Char_Index) \
  X(FT_Load_Glyph)
// clang-format on

// The functions of FreeType that read the glyphs of a bitmap font.
struct FreeTypeLibrary {
  TARN_FREETYPE_FUNCTIONS(TARN_LIBRARY_SLOT)
};

// FreeType, loaded at the first call; null with *error naming its package
// when it cannot be.
const FreeTypeLibrary* LoadFreeTypeLibrary(std::string* error);

}  // namespace machine
