#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// How writing an output file ended: ok, or a message naming the file and the
// reason, with the errno behind it.
class [[nodiscard]] OutputResult {
 public:
  static OutputResult Ok() { return OutputResult(); }
  static OutputResult Failed(std::string message, int error = 0);
  bool ok() const { return message_.empty(); }
  const std::string& message() const { return message_; }
  int error() const { return error_; }

 private:
  std::string message_;
  int error_ = 0;
};

// One output file of a run: --screen, a --screens file, --report, --record,
// --record-keys or a screenshot. A regular file, or a name not yet taken, is
// written into a temporary file beside it (.NAME.tarninst-PID) that Commit
// renames over it: a failed write leaves the file that was there, and its
// other hard links, as they were. Standard output ("-"), a FIFO, a character
// device, and the file standard output or error already writes (/dev/stdout)
// are written directly. A symbolic link is followed: the file it names is
// replaced and the link stays.
class OutputFile {
 public:
  OutputFile() = default;
  // An output never committed takes its temporary file away.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens path for writing; what names the file in messages ("the report").
  // A FIFO without a reader fails at once instead of waiting for one.
  OutputResult Open(const std::string& path, std::string what);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends bytes at once (a stream's lines reach the host as they come); a
  // failure is kept for Commit, and nothing more is written after it.
  void Write(std::string_view bytes);
  // A stdio stream for an encoder; what it holds is written by Commit. Null
  // when no memory is left for it.
  std::FILE* Stream();
  // Ends the file: the whole of what was written is at the path, or the path
  // keeps what it had and the result says why.
  OutputResult Commit();

 private:
  OutputResult Direct(int fd);
  OutputResult Temporary(bool keepMode, unsigned mode);
  OutputResult Failure(int error, const std::string& reason = std::string()) const;
  void Discard();

  int fd_ = -1;
  bool direct_ = false;
  int error_ = 0;  // the errno of the first failed write
  std::string what_;
  std::string shown_;   // the path as messages give it
  std::string target_;  // the file Commit puts in place
  std::string temp_;    // the temporary file beside it; empty when written directly
  std::FILE* stream_ = nullptr;
  char* streamBytes_ = nullptr;
  size_t streamSize_ = 0;
};

// Writes bytes as the whole of the output file path (see OutputFile).
OutputResult WriteOutputFile(const std::string& path, std::string_view bytes, std::string what);

// The file path names once its symbolic links are followed (a relative link
// from the link's directory), so that writing it replaces that file and keeps
// the link. A link to a name not yet taken leads to that name; the links of
// /proc that stand for open descriptors (pipe:[N]) are left as they are.
std::string FollowLinks(const std::string& path);

// The output files of a run that could not be written, told at its end: a
// run that would have ended 0 ends with kExitOutputFailed instead.
class OutputFailures {
 public:
  // Keeps a failed result's message; a good result is nothing to keep.
  void Note(OutputResult result);
  bool Any() const { return count_ > 0; }
  // One line per failure, the first few of them, and how many more there were.
  std::vector<std::string> Lines() const;
  int StatusOf(int status) const;

 private:
  std::vector<std::string> first_;
  size_t count_ = 0;
};

}  // namespace machine
