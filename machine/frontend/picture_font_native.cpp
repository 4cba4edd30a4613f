/*
 * Finds the glyphs for pictures of the screen among the fonts of the host. PictureFont takes a
 * given font file first; without one, kPlain reads the Terminus font after FreeType is loaded, and
 * the other kinds read packed console fonts after zlib is, at the cell height of the kind.
 * PictureFontLack goes through the same needs only to learn what is missing, and answers with a
 * short instruction, or an empty string when the font loads.
 */
#include <string>
#include <vector>

#include "machine/frontend/font.h"
#include "machine/frontend/freetype_library.h"
#include "machine/zlib_library.h"

namespace machine {
namespace {

// The console fonts of each height, in the order their glyphs are taken: the
// first has every line character of code page 437 apart, the second fills in
// the accented letters the first lacks.
constexpr const char* kConsoleFonts16[] = {"FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz"};
constexpr const char* kConsoleFonts14[] = {"FullGreek-VGA14.psf.gz", "Uni2-VGA14.psf.gz"};
constexpr const char* kConsoleFonts8[] = {"FullGreek-VGA8.psf.gz", "Uni2-VGA8.psf.gz"};

}  // namespace

std::string PictureFontLack(PictureKind kind, const std::string& fontFile) {
  // The library is asked for even when a font file is given, so its package is named ahead of any
  // complaint about that file.
  std::string why, given = GivenFontFile(fontFile);
  bool plain = kind == PictureKind::kPlain;
  if (plain && !LoadFreeTypeLibrary(&why)) return std::string("install ") + kFreeTypePackage;
  if (!plain && !LoadZlibLibrary(&why)) return std::string("install ") + kZlibPackage;
  // Loading the font is itself the test, so a file that is there but cannot be used counts as
  // lacking too.
  if (PictureFont(kind, fontFile, &why)) return "";
  if (!given.empty()) return "the font " + given + " cannot be used";
  return std::string("install ") + (plain ? kTerminusFontPackage : kConsoleFontPackage);
}

std::shared_ptr<const CellFont> PictureFont(PictureKind kind, const std::string& fontFile,
                                            std::string* error) {
  int height = CellShapeOf(kind).height;
  std::string given = GivenFontFile(fontFile);
  // The result for a given font is final: when it fails, no installed font is tried in its place.
  if (!given.empty()) return LoadGivenFont(kind, given, error);
  std::string why;
  // A missing library is named before the font it would read.
  if (kind == PictureKind::kPlain && !LoadFreeTypeLibrary(&why)) {
    *error = "pictures of the screen need FreeType: " + why;
    return nullptr;
  }
  if (kind != PictureKind::kPlain && !LoadZlibLibrary(&why)) {
    *error = "pictures of the screen need zlib: " + why;
    return nullptr;
  }
  if (kind == PictureKind::kPlain) {
    auto font = LoadCellFont(kTerminusFontPath, height, &why);
    if (!font)
      *error = std::string("pictures of the screen need the 8x16 font ") + kTerminusFontPath +
               " (" + why + "); install the package " + kTerminusFontPackage;
    return font;
  }
  std::vector<std::string> paths;
  auto add = [&paths](const auto& names) {
    for (const char* name : names) paths.push_back(std::string(kConsoleFontDir) + "/" + name);
  };
  // Here 16 rows mean kVga, 14 kMda and 8 kCga; kPlain, also 16 rows high, has returned above.
  if (height == 16)
    add(kConsoleFonts16);
  else if (height == 14)
    add(kConsoleFonts14);
  else
    add(kConsoleFonts8);
  auto font = LoadCellFonts(paths, height, &why);
  if (!font)
    *error = "pictures of the screen need the console fonts in " + std::string(kConsoleFontDir) +
             " (" + why + "); install the package " + kConsoleFontPackage;
  return font;
}

}  // namespace machine
