/*
 * Builds archive and floppy image files in memory for tests. Most go through libarchive, whose
 * output callback appends to a string; RepeatedZip and ImdOf lay out their formats byte by byte,
 * the first to compress its data only once, the second to control the sector order and the record
 * types.
 */
#include "support/image_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>

namespace testing_support {

namespace {

// The second argument is the client pointer given to archive_write_open, here the output string.
// Returning n tells libarchive that the whole block was taken.
la_ssize_t Append(struct archive*, void* out, const void* data, size_t n) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), n);
  return la_ssize_t(n);
}

// An archive of the format (a libarchive format name, "raw" for one stream)
// through the filter ("" for none).
std::string Write(const char* format, const char* filter,
                  const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  struct archive* a = archive_write_new();
  archive_write_set_format_by_name(a, format);
  if (*filter) archive_write_add_filter_by_name(a, filter);
  // Without this, libarchive would pad the last block with zeros to its full block size, leaving
  // extra bytes after the archive.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(a, &out, nullptr, Append, nullptr);
  for (const auto& [name, bytes] : members) {
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, la_int64_t(bytes.size()));
    archive_write_header(a, e);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(e);
  }
  // Closing writes what is still buffered and the closing records of the format, so out is
  // complete only after it.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// Writes the low byte first, whatever the host's byte order: 0x0403 becomes 03 04.
void Le16(std::string* out, uint32_t v) {
  out->push_back(char(v & 0xFF));
  out->push_back(char(v >> 8 & 0xFF));
}

void Le32(std::string* out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

}  // namespace

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  return Write("zip", "", members);
}

std::string SevenZipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  return Write("7zip", "", members);
}

std::string GzipOf(const std::string& bytes) { return CompressedOf("gzip", bytes); }

// The raw format takes exactly one regular file and stores no header, so the name "image" does not
// reach the output.
std::string CompressedOf(const char* filter, const std::string& bytes) {
  return Write("raw", filter, {{"image", bytes}});
}

std::string RepeatedZip(int count, const std::string& bytes) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without the zlib header and checksum, which is
  // what a zip member holds.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case, so the single deflate call with Z_FINISH can complete; the
  // string is cut to the real size afterwards.
  std::string packed(deflateBound(&z, uLong(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = uInt(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  uint32_t crc =
      uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
  // Local header and central entry share the fields from "version needed" on.
  auto fields = [&](std::string* out, const std::string& name) {
    Le16(out, 20);  // version needed
    Le16(out, 0);   // flags
    Le16(out, 8);   // deflated
    Le32(out, 0);   // time and date
    Le32(out, crc);
    Le32(out, uint32_t(packed.size()));
    Le32(out, uint32_t(bytes.size()));
    Le16(out, uint32_t(name.size()));
    Le16(out, 0);  // extra field
  };
  std::string zip, central;
  // The packed bytes are copied for each member; only the name and the offset of its local header
  // differ. The directory is gathered alongside and appended after the last member.
  for (int i = 0; i < count; ++i) {
    std::string name = std::to_string(i);
    uint32_t offset = uint32_t(zip.size());
    Le32(&zip, 0x04034B50);
    fields(&zip, name);
    zip += name + packed;
    Le32(&central, 0x02014B50);
    Le16(&central, 20);  // made by
    fields(&central, name);
    Le16(&central, 0);  // comment
    Le16(&central, 0);  // disk
    Le16(&central, 0);  // internal attributes
    Le32(&central, 0);  // external attributes
    Le32(&central, offset);
    central += name;
  }
  uint32_t centralAt = uint32_t(zip.size());
  zip += central;
  // The end record holds 16-bit counts and 32-bit sizes and offsets, so count must stay below
  // 65535 and the archive below 4 GiB.
  Le32(&zip, 0x06054B50);
  Le16(&zip, 0);
  Le16(&zip, 0);
  Le16(&zip, uint32_t(count));
  Le16(&zip, uint32_t(count));
  Le32(&zip, uint32_t(central.size()));
  Le32(&zip, centralAt);
  Le16(&zip, 0);
  return zip;
}

// raw must consist of whole tracks, since substr throws for a sector that starts beyond its end.
// The 0x1A closes the text header. Tracks alternate between the heads: with two heads, track 5 is
// cylinder 2, head 1.
std::string ImdOf(const std::string& raw, int sectorsPerTrack, int heads) {
  std::string out = "IMD 1.18: 01/02/1990 10:00:00\r\nmade for a test\x1A";
  size_t track = size_t(sectorsPerTrack) * 512;
  for (size_t t = 0; t * track < raw.size(); ++t) {
    out += char(5);                  // 250 kbit/s MFM
    out += char(t / size_t(heads));  // cylinder
    out += char(t % size_t(heads));  // head
    out += char(sectorsPerTrack);
    out += char(2);  // 512-byte sectors
    // Interleave 2: odd sector numbers first.
    std::vector<int> order;
    // Nine sectors give the order 1 3 5 7 9 2 4 6 8. The data records below must follow this same
    // order, as they carry no sector number.
    for (int s = 1; s <= sectorsPerTrack; s += 2) order.push_back(s);
    for (int s = 2; s <= sectorsPerTrack; s += 2) order.push_back(s);
    for (int s : order) out += char(s);
    for (int s : order) {
      std::string sector = raw.substr(t * track + size_t(s - 1) * 512, 512);
      // A sector of one repeated byte becomes type 2 and that byte, 2 bytes instead of the 513 of
      // a type 1 record.
      if (sector.find_first_not_of(sector[0]) == std::string::npos) {
        out += char(2);
        out += sector[0];
      } else {
        out += char(1);
        out += sector;
      }
    }
  }
  return out;
}

}  // namespace testing_support
