/*
 * Keeps a disk in memory as a tree of nodes and serves it through the Medium interface the kernel
 * uses. Tests build and inspect the tree directly with AddFile, AddDir and Find, while the
 * kernel's path calls go through Walk and return a status. Disk operations first ask Hard, so a
 * test can make the next few fail, and those that change the disk then check write protection.
 * Open files refer to a node of the tree, so data written through a handle shows up at once in
 * Find and List.
 */
#pragma once

// An in-memory disk for kernel tests: a tree of files and directories, a
// label, a geometry, write protection, and hard errors on demand.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/media/medium.h"

namespace testing_support {

class FakeMedium : public machine::Medium {
 public:
  // A parent owns its children through unique_ptr, so a node keeps its address when the vector
  // grows. Nothing here removes nodes, so a Node pointer stays valid for the life of the disk.
  struct Node {
    std::string name;
    uint8_t attr = 0;
    std::string data;
    uint16_t date = 0, time = 0;
    std::vector<std::unique_ptr<Node>> children;  // in List order, as added

    // Names are compared exactly, case included, so tests must add them in the upper-case form
    // that the kernel's paths use.
    Node* Child(const std::string& n) {
      for (auto& c : children)
        if (c->name == n) return c.get();
      return nullptr;
    }
  };

  // Walk enters only nodes with the directory attribute, so without it no path below the root
  // could be found.
  FakeMedium() { root_.attr = machine::kAttrDirectory; }

  // Adds a file (and its parent directories) at "DIR\NAME.EXT".
  Node* AddFile(const std::string& path, const std::string& data = "", uint8_t attr = 0) {
    // The attribute goes to a newly made last element. If the file already exists it keeps its
    // attribute and only the data is replaced.
    Node* n = Make(path, attr);
    n->data = data;
    return n;
  }
  Node* AddDir(const std::string& path) { return Make(path, machine::kAttrDirectory); }
  // Uses up no planned hard error, so a test can look at the disk at any moment. An empty path
  // gives the root.
  Node* Find(const std::string& path) {
    Node* n = &root_;
    for (const std::string& e : Split(path)) {
      if (!(n = n->Child(e))) return nullptr;
    }
    return n;
  }

  // The next `count` operations fail with this hard error.
  void FailHard(machine::Critical code, int count) {
    // A new call replaces what is left of an earlier one. With a count of 2 and a handler that
    // retries, the third attempt succeeds.
    hardCode_ = code;
    hardCount_ = count;
  }

  bool writeProtected = false;
  bool hasLabel = false;
  std::string label;  // 11 characters
  machine::DiskGeometry geometry;
  size_t capacity = SIZE_MAX;  // bytes the files may hold together
  int closes = 0;

  std::string Describe() const override { return "fake"; }
  bool WriteProtected() const override { return writeProtected; }
  machine::Status Geometry(machine::DiskGeometry* out) override {
    // The check comes first in each operation that uses it, so a planned error wins over write
    // protection and missing paths, and leaves the disk unchanged.
    if (auto h = Hard()) return *h;
    *out = geometry;
    return machine::Status::Ok();
  }
  machine::Status List(const machine::DosPath& dir, std::vector<machine::DirEntry>* out) override {
    if (auto h = Hard()) return *h;
    Node* n = Walk(dir);
    // Walk also returns a file when it is the last element, so the attribute has to be checked
    // here. The list is cleared only after that, so a failure leaves the caller's entries alone.
    if (!n || !(n->attr & machine::kAttrDirectory))
      return machine::Status::Fail(machine::DosError::kPathNotFound);
    out->clear();
    for (auto& c : n->children) out->push_back(Entry(*c));
    return machine::Status::Ok();
  }
  machine::Status Stat(const machine::DosPath& path, machine::DirEntry* out) override {
    if (auto h = Hard()) return *h;
    machine::Status miss;
    Node* n = Walk(path, &miss);
    if (!n) return miss;
    *out = Entry(*n);
    return machine::Status::Ok();
  }
  machine::Status Open(const machine::DosPath& path, bool forWrite,
                       std::unique_ptr<machine::MediumFile>* out) override {
    if (auto h = Hard()) return *h;
    // Protection is checked before the path, so opening a missing file for writing on a protected
    // disk raises the hard error, not file not found.
    if (forWrite && writeProtected)
      return machine::Status::Hard(machine::Critical::kWriteProtected);
    machine::Status miss;
    Node* n = Walk(path, &miss);
    if (!n) return miss;
    *out = std::make_unique<File>(*this, n);
    return machine::Status::Ok();
  }
  machine::Status Create(const machine::DosPath& path, uint8_t attr,
                         std::unique_ptr<machine::MediumFile>* out) override {
    if (auto h = Hard()) return *h;
    if (writeProtected) return machine::Status::Hard(machine::Critical::kWriteProtected);
    // The path needs at least one element, because the last is split off as the new name and the
    // rest must lead to the parent.
    Node* parent = Walk({path.begin(), path.end() - 1});
    if (!parent) return machine::Status::Fail(machine::DosError::kPathNotFound);
    Node* n = parent->Child(path.back());
    if (!n) {
      parent->children.push_back(std::make_unique<Node>());
      n = parent->children.back().get();
      n->name = path.back();
    }
    n->attr = attr;
    // An existing file keeps its node and loses its content, so a handle already open on it sees
    // the empty file too.
    n->data.clear();
    *out = std::make_unique<File>(*this, n);
    return machine::Status::Ok();
  }
  machine::Status MakeDir(const machine::DosPath& path) override {
    if (auto h = Hard()) return *h;
    if (writeProtected) return machine::Status::Hard(machine::Critical::kWriteProtected);
    Node* parent = Walk({path.begin(), path.end() - 1});
    if (!parent) return machine::Status::Fail(machine::DosError::kPathNotFound);
    // Adds the node without looking for the same name; the caller has to rule out duplicates
    // first.
    parent->children.push_back(std::make_unique<Node>());
    parent->children.back()->name = path.back();
    parent->children.back()->attr = machine::kAttrDirectory;
    return machine::Status::Ok();
  }
  machine::Status GetLabel(std::string* out, bool* present) override {
    if (auto h = Hard()) return *h;
    *out = label;
    *present = hasLabel;
    return machine::Status::Ok();
  }
  machine::Status SetLabel(const std::string& label11) override {
    if (auto h = Hard()) return *h;
    if (writeProtected) return machine::Status::Hard(machine::Critical::kWriteProtected);
    label = label11;
    hasLabel = true;
    return machine::Status::Ok();
  }
  machine::Status DeleteLabel() override {
    if (auto h = Hard()) return *h;
    if (writeProtected) return machine::Status::Hard(machine::Critical::kWriteProtected);
    hasLabel = false;
    label.clear();
    return machine::Status::Ok();
  }

 private:
  // Holds a reference to the disk and a plain pointer to the node, owning neither, so the disk
  // must outlive its open files. The position comes in with each call; nothing is remembered
  // between reads.
  class File : public machine::MediumFile {
   public:
    File(FakeMedium& m, Node* n) : m_(m), n_(n) {}
    machine::Status Read(uint32_t pos, uint8_t* dst, uint32_t len, uint32_t* got) override {
      // At or past the end the result is Ok with 0 bytes, not an error. For 10 bytes of data, a
      // read of 4 at position 8 yields 2.
      if (auto h = m_.Hard()) return *h;
      *got = pos >= n_->data.size() ? 0 : uint32_t(std::min<size_t>(len, n_->data.size() - pos));
      // Skipped for 0 bytes because string::copy throws when the position lies beyond the end.
      if (*got) n_->data.copy(reinterpret_cast<char*>(dst), *got, pos);
      return machine::Status::Ok();
    }
    machine::Status Write(uint32_t pos, const uint8_t* src, uint32_t len, uint32_t* put) override {
      if (auto h = m_.Hard()) return *h;
      if (m_.writeProtected) return machine::Status::Hard(machine::Critical::kWriteProtected);
      // Following the DOS rule, a write of length 0 sets the file size to the position: it cuts a
      // longer file and extends a shorter one with zero bytes.
      if (len == 0) {
        n_->data.resize(pos);
        *put = 0;
        return machine::Status::Ok();
      }
      // A full disk is a short count with status Ok, not a failure. With capacity 10, position 8
      // and 5 bytes to write, 2 are stored.
      size_t room = m_.capacity > pos ? m_.capacity - pos : 0;
      *put = uint32_t(std::min<size_t>(len, room));
      // Must come before replace, which throws if the position lies past the end. Writing "xy" at
      // 3 behind "abc" first grows the data to 5; a gap would be filled with zero bytes.
      if (n_->data.size() < pos + *put) n_->data.resize(pos + *put);
      n_->data.replace(pos, *put, reinterpret_cast<const char*>(src), *put);
      return machine::Status::Ok();
    }
    uint32_t Size() override { return uint32_t(n_->data.size()); }
    machine::Status GetTime(uint16_t* date, uint16_t* time) override {
      *date = n_->date;
      *time = n_->time;
      return machine::Status::Ok();
    }
    machine::Status SetTime(uint16_t date, uint16_t time) override {
      n_->date = date;
      n_->time = time;
      return machine::Status::Ok();
    }
    machine::Status Close() override {
      // Only counts, so that tests can check that handles reach the disk's close.
      ++m_.closes;
      return machine::Status::Ok();
    }

   private:
    FakeMedium& m_;
    Node* n_;
  };

  static std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
      if (c == '\\') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    // A trailing backslash adds no empty element, and empty text gives an empty list, which means
    // the root. A leading or doubled backslash does give an empty element.
    if (!cur.empty()) out.push_back(cur);
    return out;
  }
  Node* Make(const std::string& path, uint8_t attr) {
    Node* n = &root_;
    std::vector<std::string> parts = Split(path);
    for (size_t i = 0; i < parts.size(); ++i) {
      Node* c = n->Child(parts[i]);
      if (!c) {
        n->children.push_back(std::make_unique<Node>());
        c = n->children.back().get();
        c->name = parts[i];
        // Missing parents become directories and only the last element gets the requested
        // attribute. Nodes that already exist are used as they are.
        c->attr = i + 1 < parts.size() ? uint8_t(machine::kAttrDirectory) : attr;
      }
      n = c;
    }
    return n;
  }
  Node* Walk(const machine::DosPath& path, machine::Status* miss = nullptr) {
    Node* n = &root_;
    for (size_t i = 0; i < path.size(); ++i) {
      Node* c = (n->attr & machine::kAttrDirectory) ? n->Child(path[i]) : nullptr;
      // The error depends on where the walk stops: for NO\WHERE it fails at NO, not the last
      // element, so path not found; a missing last element gives file not found. A file in the
      // middle has no children to enter. An empty path returns the root.
      if (!c) {
        if (miss)
          *miss = machine::Status::Fail(i + 1 == path.size() ? machine::DosError::kFileNotFound
                                                             : machine::DosError::kPathNotFound);
        return nullptr;
      }
      n = c;
    }
    return n;
  }
  static machine::DirEntry Entry(const Node& n) {
    return {n.name, n.attr, uint32_t(n.data.size()), n.date, n.time};
  }
  // An empty result means the operation may go on. Each call uses up one planned error, so an
  // operation must ask exactly once.
  std::optional<machine::Status> Hard() {
    if (hardCount_ <= 0) return std::nullopt;
    --hardCount_;
    return machine::Status::Hard(hardCode_);
  }

  Node root_;
  machine::Critical hardCode_ = machine::Critical::kNotReady;
  int hardCount_ = 0;
};

}  // namespace testing_support
