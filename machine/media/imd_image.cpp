/*
 * Unpacks an ImageDisk file into a flat image of its sectors, in two passes. The first walks every
 * track record, checks it, and notes where each sector's data lies and how far the cylinders,
 * heads and sector ids reach. From these the size is worked out and held against maxBytes, and
 * only then does the second pass fill the image. A refusal at any point leaves *out untouched and
 * the reason in *why.
 */
#include "machine/media/imd_image.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {

// One track as the file describes it.
struct Track {
  uint8_t cylinder = 0;
  uint8_t head = 0;
  std::vector<uint8_t> ids;
  // The pointers lead into the caller's input, which is not copied before the second pass.
  std::vector<const uint8_t*> data;  // per sector: its bytes, or null when unavailable
  std::vector<int> fill;             // per sector: the fill byte of a compressed one, or -1
};

// Reads from a buffer without ever passing its end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t len) : data_(data), len_(len) {}
  bool AtEnd() const { return at_ == len_; }
  bool Byte(uint8_t* out) {
    if (at_ >= len_) return false;
    *out = data_[at_++];
    return true;
  }
  const uint8_t* Take(size_t n) {
    // Compared with what is left, since at_ + n could overflow. A refused Take does not move the
    // position.
    if (n > len_ - at_) return nullptr;
    const uint8_t* p = data_ + at_;
    at_ += n;
    return p;
  }

 private:
  const uint8_t* data_;
  size_t len_;
  size_t at_ = 0;
};

bool Refuse(std::string* why, const char* text) {
  *why = text;
  return false;
}

}  // namespace

bool IsImdFile(const uint8_t* data, size_t len) {
  return len >= 4 && std::memcmp(data, "IMD ", 4) == 0;
}

bool UnpackImd(const uint8_t* data, size_t len, size_t maxBytes, std::vector<uint8_t>* out,
               std::string* why) {
  if (!IsImdFile(data, len)) return Refuse(why, "it is not an ImageDisk file");
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0x1A, len));
  if (!end) return Refuse(why, "its comment does not end");
  // The comment text ends at the 0x1A byte; the track records start right after it.
  size_t header = size_t(end - data) + 1;
  Reader r(data + header, len - header);
  std::vector<Track> tracks;
  size_t sectorBytes = 0;
  uint8_t maxHead = 0, minId = 255, maxId = 0, maxCylinder = 0;
  while (!r.AtEnd()) {
    Track t;
    uint8_t mode, head, count, sizeCode;
    if (!r.Byte(&mode) || !r.Byte(&t.cylinder) || !r.Byte(&head) || !r.Byte(&count) ||
        !r.Byte(&sizeCode))
      return Refuse(why, "a track header breaks off");
    if (mode > 5) return Refuse(why, "a track has an unknown recording mode");
    if (sizeCode > 6) return Refuse(why, "a track has sectors of a size it does not name");
    // The low six bits give the head; the top two say which optional maps follow the sector ids.
    if ((head & 0x3F) > 1) return Refuse(why, "a track names a head other than 0 and 1");
    t.head = head & 1;
    // A track without sectors ends with its header and has no say in the sector size or the
    // geometry.
    if (count == 0) continue;
    // Code 0 is 128 bytes and each step doubles it: code 2 gives 512.
    size_t size = size_t(128) << sizeCode;
    if (sectorBytes != 0 && size != sectorBytes)
      return Refuse(why, "its tracks have sectors of different sizes");
    sectorBytes = size;
    const uint8_t* ids = r.Take(count);
    if (!ids) return Refuse(why, "a sector map breaks off");
    t.ids.assign(ids, ids + count);
    // Maps of the cylinder and head each sector claims: not needed to place it.
    if ((head & 0x80) && !r.Take(count)) return Refuse(why, "a cylinder map breaks off");
    if ((head & 0x40) && !r.Take(count)) return Refuse(why, "a head map breaks off");
    for (uint8_t i = 0; i < count; ++i) {
      uint8_t type;
      if (!r.Byte(&type)) return Refuse(why, "a sector record breaks off");
      if (type > 8) return Refuse(why, "a sector record has an unknown type");
      const uint8_t* bytes = nullptr;
      int fill = -1;
      // Type 0 has no data, an odd type is followed by the whole sector, and any other even type
      // by one byte that fills it.
      if (type != 0 && type % 2 == 1) {
        bytes = r.Take(size);
        if (!bytes) return Refuse(why, "a sector's data breaks off");
      } else if (type != 0) {
        uint8_t b;
        if (!r.Byte(&b)) return Refuse(why, "a sector's data breaks off");
        fill = b;
      }
      t.data.push_back(bytes);
      t.fill.push_back(fill);
      minId = std::min(minId, t.ids[i]);
      maxId = std::max(maxId, t.ids[i]);
    }
    maxHead = std::max(maxHead, t.head);
    maxCylinder = std::max(maxCylinder, t.cylinder);
    tracks.push_back(std::move(t));
  }
  if (tracks.empty()) return Refuse(why, "it holds no sectors");
  // Ids need not start at 1: the lowest id in the whole file takes the first place of each track,
  // so ids 1 to 9 give 9 places.
  size_t perTrack = size_t(maxId - minId) + 1;
  size_t heads = size_t(maxHead) + 1;
  uint64_t total = uint64_t(maxCylinder + 1) * heads * perTrack * sectorBytes;
  if (total > maxBytes) return Refuse(why, "it would unpack to more than a floppy holds");
  // Places that no sector fills, or whose sector has no data, stay zero.
  out->assign(size_t(total), 0);
  for (const Track& t : tracks) {
    for (size_t i = 0; i < t.ids.size(); ++i) {
      // Sectors go by id, not by their order in the track. With 2 heads, 9 places and lowest id 1,
      // cylinder 1, head 0, id 3 lands at (1 * 2 + 0) * 9 + 2 = 20.
      size_t lba = (size_t(t.cylinder) * heads + t.head) * perTrack + (t.ids[i] - minId);
      uint8_t* dst = out->data() + lba * sectorBytes;
      if (t.data[i])
        std::memcpy(dst, t.data[i], sectorBytes);
      else if (t.fill[i] >= 0)
        std::memset(dst, t.fill[i], sectorBytes);
    }
  }
  return true;
}

}  // namespace machine
