/*
 * Turns the bytes of a console font into a PsfFont. ParsePsf tells the version by the magic bytes,
 * sets the glyph size and count, and has Glyphs copy the bitmaps; the Unicode table comes last,
 * because it starts where the bitmaps end. Both table readers append pairs of code point and
 * glyph, which GlyphOf searches. A table that breaks off or holds a broken character is no error:
 * the pairs read up to there are kept.
 */
#include "machine/frontend/psf_font.h"

#include "machine/little_endian.h"

namespace machine {
namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint8_t kPsf1HasSequences = 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;
// Far beyond any console font; keeps a hostile header from asking for gigabytes.
constexpr uint32_t kMaxGlyphs = 65536;
// With both limits the bitmaps of a PSF2 font take at most 65536 glyphs of 64 rows of 8 bytes, 32
// MiB.
constexpr uint32_t kMaxSide = 64;

// PSF1: per glyph 16-bit code points up to FFFFh; FFFEh starts sequences of
// combining characters, which a cell picture has no use for.
void ReadPsf1Table(std::span<const uint8_t> b, size_t at, PsfFont* font) {
  int glyph = 0;
  bool inSequence = false;
  for (; at + 1 < b.size() && glyph < font->glyphCount; at += 2) {
    uint16_t v = Le16(&b[at]);
    // FFFFh closes the list of one glyph, even an empty one, so counting these marks gives the
    // glyph number.
    if (v == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (v == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      font->unicode.push_back({char32_t(v), glyph});
    }
  }
}

// One UTF-8 character at b[*at]; false at a broken one.
bool NextUtf8(std::span<const uint8_t> b, size_t* at, char32_t* cp) {
  uint8_t lead = b[*at];
  // The lead byte tells how many bytes follow; 80h to BFh can only continue a character and give
  // -1.
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || *at + size_t(extra) >= b.size()) return false;
  // The mask drops the length bits of the lead byte. For E2h 94h 80h, extra is 2 and the mask 0Fh,
  // leaving 2; the next bytes make it 94h, then 2500h.
  char32_t v = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    uint8_t c = b[*at + size_t(i)];
    if ((c & 0xC0) != 0x80) return false;
    v = v << 6 | (c & 0x3F);
  }
  if (v > 0x10FFFF) return false;
  *at += size_t(extra) + 1;
  *cp = v;
  return true;
}

// PSF2: per glyph UTF-8 characters up to FFh; FEh starts sequences.
void ReadPsf2Table(std::span<const uint8_t> b, size_t at, PsfFont* font) {
  int glyph = 0;
  bool inSequence = false;
  while (at < b.size() && glyph < font->glyphCount) {
    if (b[at] == 0xFF) {
      ++glyph;
      inSequence = false;
      ++at;
    } else if (b[at] == 0xFE) {
      inSequence = true;
      ++at;
    } else {
      char32_t cp;
      if (!NextUtf8(b, &at, &cp)) return;
      if (!inSequence) font->unicode.push_back({cp, glyph});
    }
  }
}

bool Glyphs(std::span<const uint8_t> b, size_t at, PsfFont* font, std::string* error) {
  size_t size = size_t(font->glyphCount) * size_t(font->height) * size_t(font->bytesPerRow);
  // The start is compared first, as the subtraction would wrap around if the header pointed past
  // the end.
  if (at > b.size() || b.size() - at < size) {
    *error = "the font file ends inside its glyphs";
    return false;
  }
  font->bitmaps.assign(b.begin() + long(at), b.begin() + long(at + size));
  return true;
}

}  // namespace

int PsfFont::GlyphOf(char32_t cp) const {
  // When the table lists a code point twice, the first glyph wins.
  for (const auto& [code, glyph] : unicode)
    if (code == cp) return glyph;
  return -1;
}

bool ParsePsf(std::span<const uint8_t> b, PsfFont* font, std::string* error) {
  *font = PsfFont{};
  if (b.size() >= 4 && b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) {
    uint8_t mode = b[2];
    font->width = 8;
    font->height = b[3];
    font->bytesPerRow = 1;
    font->glyphCount = mode & kPsf1Has512 ? 512 : 256;
    if (font->height == 0) {
      *error = "the font's glyphs have no rows";
      return false;
    }
    if (!Glyphs(b, 4, font, error)) return false;
    if (mode & (kPsf1HasTable | kPsf1HasSequences))
      ReadPsf1Table(b, 4 + font->bitmaps.size(), font);
    return true;
  }
  if (b.size() >= 32 && b[0] == kPsf2Magic[0] && b[1] == kPsf2Magic[1] && b[2] == kPsf2Magic[2] &&
      b[3] == kPsf2Magic[3]) {
    uint32_t headerSize = Le32(&b[8]), flags = Le32(&b[12]), count = Le32(&b[16]),
             glyphBytes = Le32(&b[20]), height = Le32(&b[24]), width = Le32(&b[28]);
    // The side limits are tested before the product, which therefore cannot overflow. Glyphs of 16
    // rows and 9 pixels need 2 bytes a row, so glyphBytes must be 32.
    if (count == 0 || count > kMaxGlyphs || width == 0 || width > kMaxSide || height == 0 ||
        height > kMaxSide || glyphBytes != height * ((width + 7) / 8) || headerSize < 32) {
      *error = "the font's header does not describe its glyphs";
      return false;
    }
    font->width = int(width);
    font->height = int(height);
    font->bytesPerRow = int((width + 7) / 8);
    font->glyphCount = int(count);
    // The glyphs start where the header says it ends, which may be beyond the 32 bytes read here.
    if (!Glyphs(b, headerSize, font, error)) return false;
    if (flags & kPsf2HasTable) ReadPsf2Table(b, headerSize + font->bitmaps.size(), font);
    return true;
  }
  *error = "not a PSF font";
  return false;
}

}  // namespace machine
