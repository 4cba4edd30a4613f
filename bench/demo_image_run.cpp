/*
 * Puts the same demo installation onto a 32 MiB hard-disk image in two ways and returns the
 * seconds each takes: tarninst driven by scripted keys, and mformat with mcopy. Prepare must
 * succeed first, since it sets the paths, writes the key script and leaves the installed tree that
 * Mtools copies. Machine and Mtools each replace only their own image, so they can repeat in
 * either order. Check reads both images and so needs a run of each before it.
 */
#include "bench/demo_image_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "machine/media/fat_layout.h"
#include "machine/media/hard_disk_image.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kBytes = 32ull << 20;
constexpr uint64_t kPartitionOffset = 63 * 512;

// The disk numbers follow the order of the -A arguments Prepare builds: printer is 2, utility 3
// and sample 4.
const char* const kKeys =
    "Enter\n"
    "expect \"C:\\TARN3\" Enter\n"
    "expect \"The directory, C:\\TARN3, does not exist.\" Y\n"
    "expect \"Place Printer Disk in drive A:\" insert A: 2 Enter\n"
    "expect \"Select Printer\" Enter\n"
    "expect \"Would you like to select additional printers? (Y/N):\" N\n"
    "expect \"Place Utilities Disk in drive A:\" insert A: 3 Enter\n"
    "expect \"Would you like these sample files copied? (Y/N):\" Y\n"
    "expect \"Place Sample Disk in drive A:\" insert A: 4 Enter\n"
    "expect \"Would you like to view the README file? (Y/N):\" N\n";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Image(const fs::path& dir, const char* who) {
  return (dir / (std::string(who) + ".img")).string();
}

// The boot sector of the partition at sector 63.
bool LayoutOf(const std::string& image, machine::FatLayout* out) {
  std::string bytes = Contents(image);
  std::string why;
  // The partition starts at byte 63 * 512 = 32256, so the image must be longer than 32768 bytes
  // for the parsed sector to lie inside the string.
  return bytes.size() > kPartitionOffset + 512 &&
         machine::ParseBootSector(reinterpret_cast<const uint8_t*>(bytes.data()) + kPartitionOffset,
                                  512, out, &why);
}

}  // namespace

bool DemoImageRun::Prepare(const fs::path& dir) {
  // Two levels up from the executable: build/bench/fat_bench gives build.
  fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  tarninst_ = build / "tarninst";
  fs::path demo = build / "tarn_demo";
  if (!fs::exists(tarninst_) || !fs::exists(demo)) {
    std::printf("hd-demo skipped: tarninst and tarn_demo are not built beside the benchmark\n");
    return false;
  }
  dir_ = dir;
  fs::create_directories(dir_);
  spawn_({demo.string(), (dir_ / "disks").string()});
  keys_ = dir_ / "keys.txt";
  // The temporary stream closes at the end of this statement, so the keys are in the file before
  // tarninst reads it.
  std::ofstream(keys_) << kKeys;
  sources_.clear();
  for (const char* disk : {"program", "printer", "utility", "sample"}) {
    std::string label(disk);
    for (char& c : label) c = char(c - 'a' + 'A');
    sources_.insert(sources_.end(), {"-A", (dir_ / "disks" / disk).string() + ",label=" + label});
  }
  fs::create_directories(dir_ / "installed");
  std::vector<std::string> args = {tarninst_.string()};
  args.insert(args.end(), sources_.begin(), sources_.end());
  // Here -C names a directory instead of an image, so the installed files land on the host, where
  // mcopy can read them.
  args.insert(args.end(), {"-C", (dir_ / "installed").string(), "--keys", keys_.string()});
  spawn_(args);
  return true;
}

double DemoImageRun::Machine() {
  std::string image = Image(dir_, "machine");
  fs::remove(image);
  std::vector<std::string> args = {tarninst_.string()};
  args.insert(args.end(), sources_.begin(), sources_.end());
  args.insert(args.end(), {"-C", image + ",new,size=32M", "--keys", keys_.string()});
  return spawn_(args);
}

// The file with its partition table is made first, untimed: mformat cannot
// write one, and the machine's share of the work is a single sector.
double DemoImageRun::Mtools() {
  std::string image = Image(dir_, "mtools");
  fs::remove(image);
  machine::HardDiskPlan plan;
  std::string why;
  machine::PlanHardDisk(kBytes, &plan, &why);
  std::vector<uint8_t> mbr(512, 0);
  machine::WritePartitionEntry(mbr.data(), 0, plan.partition);
  int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // ftruncate gives the file its full length in zero bytes, so only the first sector has to be
  // written.
  bool ok = fd >= 0 && ::ftruncate(fd, off_t(kBytes)) == 0 &&
            ::pwrite(fd, mbr.data(), mbr.size(), 0) == ssize_t(mbr.size());
  if (fd >= 0) ::close(fd);
  if (!ok) {
    std::fprintf(stderr, "fat_bench: %s cannot be made\n", image.c_str());
    std::exit(1);
  }
  const machine::VolumeParams& v = plan.volume;
  // mtools takes the number after @@ as a byte offset, so both commands work inside the partition.
  // The sector count and cluster size below come from the same plan as the partition entry, which
  // keeps the two in step.
  std::string at = image + "@@" + std::to_string(kPartitionOffset);
  double t =
      spawn_({"mformat", "-i", at, "-T", std::to_string(v.totalSectors), "-h", "16", "-s", "63",
              "-H", "63", "-c", std::to_string(v.sectorsPerCluster), "-r", "32", "::"});
  return t + spawn_({"mcopy", "-s", "-m", "-i", at, (dir_ / "installed" / "TARN3").string(), "::"});
}

bool DemoImageRun::Check() {
  machine::FatLayout mine, theirs;
  if (!LayoutOf(Image(dir_, "machine"), &mine) || !LayoutOf(Image(dir_, "mtools"), &theirs) ||
      mine.clusterCount != theirs.clusterCount || mine.fatBits != theirs.fatBits ||
      mine.sectorsPerCluster != theirs.sectorsPerCluster) {
    std::fprintf(stderr, "fat_bench: the machine's and mtools' 32M images differ in layout\n");
    return false;
  }
  for (const char* who : {"machine", "mtools"}) {
    std::string part = (dir_ / (std::string(who) + "-part.img")).string();
    std::string bytes = Contents(Image(dir_, who));
    // fsck.fat gets a file that begins at the boot sector, without the 32256 bytes before it. A
    // failed check ends the benchmark inside spawn_, so no result is tested here.
    std::ofstream(part, std::ios::binary) << bytes.substr(kPartitionOffset);
    spawn_({"fsck.fat", "-n", part});
    fs::remove(part);
  }
  return true;
}

}  // namespace bench
