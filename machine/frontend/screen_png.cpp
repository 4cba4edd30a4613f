/*
 * Encodes a raster of palette indexes as a PNG in memory and then writes it to a path. EncodePng
 * owns the libpng structures and every buffer, Encode makes the calls that may fail, and Append
 * collects the bytes libpng hands out. WritePng touches the path only after the encoding has
 * succeeded, so a libpng failure leaves no partial picture there.
 */
#include "machine/frontend/screen_png.h"

#include <csetjmp>
#include <vector>

#include "machine/frontend/png_library.h"
#include "machine/output_files.h"

namespace machine {
namespace {

// The picture goes into memory; the whole file is written at once.
void Append(png_structp png, png_bytep data, size_t length) {
  // The callback gets only png, so the library is asked for again; it was loaded before png could
  // exist, and the message is not needed. The io pointer is the string EncodePng passed to
  // png_set_write_fn.
  std::string unused;
  auto* out = static_cast<std::string*>(LoadPngLibrary(&unused)->png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush, as the output is a string.
void Flush(png_structp) {}

// libpng reports errors by longjmp, so nothing here has a destructor to skip;
// packed is room for one row.
bool Encode(const PngLibrary& api, png_structp png, png_infop info, const Raster& raster,
            const PngLook& look, uint8_t* packed, png_text* text) {
  // What png_jmpbuf() expands to, through the loaded library.
  if (setjmp(*api.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  // EncodePng sizes packed by the same rule, a scale below 1 counting as 1; the two must agree or
  // the rows overrun the buffer.
  int n = look.scale < 1 ? 1 : look.scale;
  int width = raster.width * n, height = raster.height * n;
  api.png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 4, PNG_COLOR_TYPE_PALETTE,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {look.palette[size_t(i)].r, look.palette[size_t(i)].g, look.palette[size_t(i)].b};
  api.png_set_PLTE(png, info, palette, 16);
  // Left out for 0, 0, the plain picture's square pixels.
  if (look.aspect.x && look.aspect.y)
    api.png_set_pHYs(png, info, look.aspect.x, look.aspect.y, PNG_RESOLUTION_UNKNOWN);
  if (text) api.png_set_text(png, info, text, 1);
  // Flat colours gain nothing from filters.
  api.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  api.png_write_info(png, info);
  // Two pixels a byte, the left one in the high half; each row n times.
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &raster.pixels[size_t(y / n) * size_t(raster.width)];
    // Indexes 7 and 1 side by side make the byte 71h at scale 1, and 77h, 11h at scale 2. An odd
    // width leaves the last low half 0.
    for (int x = 0; x < width; x += 2)
      packed[x / 2] = uint8_t(row[x / n] << 4 | (x + 1 < width ? row[(x + 1) / n] : 0));
    api.png_write_row(png, packed);
  }
  api.png_write_end(png, info);
  return true;
}

}  // namespace

// ScreenRecorder::Prepare asks this first, so a missing library ends the run at its start and not
// at the first picture.
bool CanWritePng(std::string* error) {
  std::string why;
  if (LoadPngLibrary(&why)) return true;
  *error = "pictures of the screen need libpng: " + why;
  return false;
}

bool EncodePng(const Raster& raster, const PngLook& look, std::string* out, std::string* error) {
  const PngLibrary* api = LoadPngLibrary(error);
  if (!api) return false;
  out->clear();
  png_structp png = api->png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? api->png_create_info_struct(png) : nullptr;
  // One byte for two pixels, plus one for an odd width: 5 pixels need 3 bytes, 5 / 2 + 1. It lives
  // here because a longjmp out of Encode would skip its destructor.
  std::vector<uint8_t> packed(size_t(raster.width * (look.scale < 1 ? 1 : look.scale)) / 2 + 1);
  std::string description = look.text;
  png_text text{};
  text.compression = PNG_ITXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Description");
  text.text = description.data();
  text.itxt_length = description.size();
  text.lang = const_cast<char*>("");
  text.lang_key = const_cast<char*>("");
  // Null when either structure could not be made.
  bool good = info;
  if (good) {
    api->png_set_write_fn(png, out, Append, Flush);
    good =
        Encode(*api, png, info, raster, look, packed.data(), look.text.empty() ? nullptr : &text);
  }
  // Reached after success and failure alike. After a failure out may hold the start of a file.
  api->png_destroy_write_struct(&png, &info);
  if (!good) *error = "libpng cannot encode the picture";
  return good;
}

bool WritePng(const std::string& path, const Raster& raster, const PngLook& look,
              std::string* error) {
  std::string bytes, why;
  if (!EncodePng(raster, look, &bytes, &why)) {
    *error = "cannot write the screen file " + path + ": " + why;
    return false;
  }
  OutputResult written = WriteOutputFile(path, bytes, "the screen file");
  if (!written.ok()) *error = written.message();
  return written.ok();
}

}  // namespace machine
