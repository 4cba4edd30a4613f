#include "printers/catalogue.h"

#include <cstring>

#include "dos/disk_id.h"
#include "dos/dos.h"
#include "dos/file_stream.h"
#include "dos/heap.h"
#include "install/abort.h"
#include "install/frame.h"
#include "install/state.h"
#include "printers/selection.h"
#include "tui/printf.h"
#include "tui/text.h"
#include "tui/video.h"

namespace {

constexpr int32_t kHeaderOffset = 160;
constexpr uint16_t kHeaderSize = 23;
constexpr char kSignature[] = "KMX.0000";
// A model name is at most 39 characters and its zero byte.
constexpr size_t kNameSize = 40;

// Letters A-Z count as a-z; other bytes compare as unsigned values, so "_"
// sorts before every letter and bytes of 128 and above after all ASCII.
int CompareNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned x = static_cast<unsigned char>(AsciiLower(*a));
    unsigned y = static_cast<unsigned char>(AsciiLower(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// Reads the model-name list from the stream's position. An entry whose name
// field or index byte runs past the end of the file is not added.
void ReadModels(FileStream* s, DriverFile* kmx) {
  uint8_t field[255];
  for (;;) {
    int len = StreamGet(s);
    if (len <= 0) return;
    if (StreamRead(s, field, uint16_t(len)) < len) return;
    int index = StreamGet(s);
    if (index < 0) return;
    // Longer names are cut to 39 characters; the whole field is still consumed.
    char name[kNameSize];
    size_t n = strnlen(reinterpret_cast<const char*>(field),
                       size_t(len) < kNameSize - 1 ? size_t(len) : kNameSize - 1);
    std::memcpy(name, field, n);
    name[n] = '\0';
    AddModel(kmx, name, int8_t(index));
  }
}

}  // namespace

void BuildPrinterList(const char* dir) {
  HideCursor();
  ClearWorkArea();

  char path[kPathSize];
  CopyBounded(path, dir ? dir : "", sizeof path);
  size_t len = std::strlen(path);
  if ((len == 0 || path[len - 1] != '\\') && len + 1 < sizeof path) {
    path[len++] = '\\';
    path[len] = '\0';
  }
  // A directory too long for the pattern cannot be searched: no drivers.
  static const char kPattern[] = "*.kmx";
  if (len + sizeof kPattern > sizeof path) return;
  char pattern[kPathSize];
  std::memcpy(pattern, path, len);
  std::memcpy(pattern + len, kPattern, sizeof kPattern);

  FindData entry;
  DosSetDta(&entry);
  for (bool found = DosFindFirst(pattern, 0); found; found = DosFindNext()) AddKmx(path, &entry);
}

void AddKmx(const char* dir, const FindData* entry) {
  char fileName[sizeof entry->name];
  CopyBounded(fileName, entry->name, sizeof fileName);
  char path[kPathSize];
  CopyBounded(path, dir, sizeof path);
  AppendPath(path, fileName);

  ScrPrintf("%p%cReading: %-12s", 7, 7, kAttrBright, BaseName(path));

  int handle = DosOpen(path, 0);
  if (handle < 0) return;
  // A read error ends the stream like the end of the file: what was read stays.
  FileStream stream;
  StreamOpen(&stream, handle, false);
  StreamSeek(&stream, kHeaderOffset);
  uint8_t header[kHeaderSize];
  if (StreamRead(&stream, header, kHeaderSize) < kHeaderSize ||
      std::memcmp(header + 4, kSignature, 8) != 0) {
    DosClose(handle);
    return;
  }

  DriverFile* kmx = static_cast<DriverFile*>(HeapAlloc(sizeof(DriverFile)));
  if (!kmx) AbortInstall(kOutOfMemory, "AddKmx.kmx");
  kmx->fileName = HeapStrDup(fileName);
  if (!kmx->fileName) AbortInstall(kOutOfMemory, "AddKmx.fileName");
  kmx->size = uint16_t(entry->size);
  kmx->copied = 0;
  kmx->next = driverFiles;
  driverFiles = kmx;

  StreamSeek(&stream, header[15] | (header[16] << 8));
  ReadModels(&stream, kmx);
  DosClose(handle);
}

PrinterModel* AddModel(DriverFile* driverFile, const char* name, int modelIndex) {
  PrinterModel* model = static_cast<PrinterModel*>(HeapAlloc(sizeof(PrinterModel)));
  if (!model) AbortInstall(kOutOfMemory, "AddModel.model");
  model->modelName = HeapStrDup(name);
  if (!model->modelName) AbortInstall(kOutOfMemory, "AddModel.modelName");
  model->modelIndex = int16_t(modelIndex);
  model->picked = 0;
  model->driverFile = driverFile;

  // In front of the first model that compares equal or higher: of equal names
  // the newest stands first.
  PrinterModel** link = &printerModels;
  while (*link && CompareNames(name, (*link)->modelName) > 0) link = &(*link)->next;
  model->next = *link;
  *link = model;
  return model;
}

void FreePrinterList() {
  for (DriverFile* f = driverFiles; f;) {
    DriverFile* next = f->next;
    HeapFree(f->fileName);
    HeapFree(f);
    f = next;
  }
  for (PrinterModel* m = printerModels; m;) {
    PrinterModel* next = m->next;
    HeapFree(m->modelName);
    HeapFree(m);
    m = next;
  }
  driverFiles = nullptr;
  printerModels = nullptr;
  // The list view walks the models it was made over: it goes with them, so a
  // catalogue built again gets a list of its own.
  HeapFree(printerList);
  printerList = nullptr;
}
