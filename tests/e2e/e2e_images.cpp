/*
 * Makes, checks, lists and unpacks FAT disk images by running mtools and fsck.fat through
 * RunCommand, judging the outcome by exit status or printed text. HaveImageTools lets a test find
 * out beforehand whether the commands exist.
 */
#include <algorithm>
#include <filesystem>

#include "e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace e2e {

bool HaveImageTools() {
  for (const char* tool : {"mformat", "mcopy", "mlabel", "mdir", "fsck.fat"}) {
    int status = 0;
    // command is a shell builtin, so it has to be run through sh.
    RunCommand({"sh", "-c", std::string("command -v ") + tool}, &status);
    if (status != 0) return false;
  }
  return true;
}

bool MakeImage(const std::string& image, const std::string& dir, const std::string& label) {
  int status = 0;
  RunCommand({"mformat", "-C", "-f", "1440", "-v", label, "-i", image, "::"}, &status);
  if (status != 0) return false;
  RunCommand({"sh", "-c", "mcopy -s -m -i '" + image + "' '" + dir + "'/* ::"}, &status);
  return status == 0;
}

::testing::AssertionResult FsckClean(const std::string& image) {
  int status = 0;
  std::string out = RunCommand({"fsck.fat", "-n", image}, &status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "fsck.fat -n " << image << " ends with " << status << ":\n"
         << out;
}

std::vector<std::string> ImageEntries(const std::string& image) {
  int status = 0;
  std::vector<std::string> entries =
      Lines(RunCommand({"mdir", "-/", "-b", "-i", image, "::"}, &status));
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Cuts the name out of the sentence mlabel prints. A failed command and an image without a label
// both give the empty string.
std::string ImageLabel(const std::string& image) {
  int status = 0;
  std::string out = RunCommand({"mlabel", "-s", "-i", image, "::"}, &status);
  const std::string lead = " Volume label is ";
  size_t at = out.find(lead);
  if (status != 0 || at == std::string::npos) return "";
  std::string label = out.substr(at + lead.size());
  while (!label.empty() && (label.back() == '\n' || label.back() == ' ')) label.pop_back();
  return label;
}

void ExtractImage(const std::string& image, const std::string& dir) {
  fs::create_directories(dir);
  int status = 0;
  // -n overwrites without asking, since RunCommand gives the command no input to answer with.
  RunCommand({"mcopy", "-s", "-m", "-n", "-i", image, "::*", dir + "/"}, &status);
}

}  // namespace e2e
