/*
 * Decodes PNG and GIF files into plain 0xRRGGBB pixels so that tests can compare pictures. Both
 * readers start from an empty result and set read only at the end, so a file that cannot be opened
 * or decoded comes back with read false.
 */
#include "support/picture_files.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace testing_support {

PngFile ReadPng(const std::string& path) {
  PngFile out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  std::vector<uint8_t> pixels;
  // libpng reports an error by jumping back here with a nonzero value, which skips the decoding
  // and goes on to the cleanup.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    // These conversions turn palette, grey, 16-bit and alpha images into 8-bit RGB, so a pixel
    // takes 3 bytes. They must be set before png_read_update_info, which applies them to the row
    // layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
    pixels.resize(size_t(w) * size_t(h) * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[size_t(y)] = &pixels[size_t(y) * size_t(w) * 3];
    png_read_image(png, rows.data());
    png_read_end(png, end);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit)) {
      out.physX = x;
      out.physY = y;
    }
    // Text chunks may stand before or after the image data; info holds the former and end the
    // latter.
    for (png_infop i : {info, end}) {
      png_textp text = nullptr;
      int n = png_get_text(png, i, &text, nullptr);
      for (int t = 0; t < n; ++t) out.text += text[t].text;
    }
    out.picture.width = w;
    out.picture.height = h;
    for (size_t p = 0; p < size_t(w) * size_t(h); ++p)
      out.picture.rgb.push_back(uint32_t(pixels[p * 3]) << 16 | uint32_t(pixels[p * 3 + 1]) << 8 |
                                pixels[p * 3 + 2]);
    out.read = true;
  }
  png_destroy_read_struct(&png, &info, &end);
  std::fclose(f);
  return out;
}

GifFrames ReadGif(const std::string& path) {
  GifFrames out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  Picture canvas;
  canvas.width = gif->SWidth;
  canvas.height = gif->SHeight;
  // The canvas starts black and is kept from frame to frame, so a frame smaller than the canvas
  // changes only its own rectangle.
  canvas.rgb.assign(size_t(canvas.width) * size_t(canvas.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    // A frame's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    // A frame without a graphics control block leaves gcb zeroed and so gets delay 0.
    DGifSavedExtensionToGCB(gif, i, &gcb);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType& c = map->Colors[image.RasterBits[y * d.Width + x]];
        // On a canvas 10 wide, the first pixel of a frame at Left 2, Top 1 lands at index 12.
        canvas.rgb[size_t(d.Top + y) * size_t(canvas.width) + size_t(d.Left + x)] =
            uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
      }
    out.frames.push_back(canvas);
    out.delays.push_back(gcb.DelayTime);
    for (int e = 0; e < image.ExtensionBlockCount; ++e)
      if (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) out.loops = true;
  }
  // giflib attaches an extension to the image that follows it; those after the last image are kept
  // on the file itself.
  for (int e = 0; e < gif->ExtensionBlockCount; ++e)
    if (gif->ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) out.loops = true;
  DGifCloseFile(gif, &error);
  out.read = true;
  return out;
}

}  // namespace testing_support
