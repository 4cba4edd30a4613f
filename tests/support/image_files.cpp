#include "support/image_files.h"

#include <archive.h>
#include <archive_entry.h>

namespace testing_support {

namespace {

la_ssize_t Append(struct archive*, void* out, const void* data, size_t n) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), n);
  return la_ssize_t(n);
}

std::string Write(bool zip, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  struct archive* a = archive_write_new();
  if (zip) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_add_filter_gzip(a);
    archive_write_set_format_raw(a);
  }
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
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  return Write(true, members);
}

std::string GzipOf(const std::string& bytes) { return Write(false, {{"image", bytes}}); }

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
    for (int s = 1; s <= sectorsPerTrack; s += 2) order.push_back(s);
    for (int s = 2; s <= sectorsPerTrack; s += 2) order.push_back(s);
    for (int s : order) out += char(s);
    for (int s : order) {
      std::string sector = raw.substr(t * track + size_t(s - 1) * 512, 512);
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
