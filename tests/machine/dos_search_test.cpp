/*
 * Checks the two ways a program searches a disk: FindFirst and FindNext for files, and the
 * extended-FCB calls for volume labels. Both deliver their results into the transfer area set with
 * SetDta, so each fixture sets its own area before a test runs. A file search continues from the
 * area that is current when FindNext is called, which lets several searches run in turn. The FCB
 * calls return 00h for success and FFh for failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/dos.h"
#include "dos_fixture.h"

namespace testing_support {
namespace {

using machine::DosError;

// Fills disk 1 with one entry for each attribute of interest, a subdirectory and a label. The
// transfer area is a member because the kernel goes on writing to it through later calls.
class SearchTest : public KernelTest {
 protected:
  SearchTest() {
    // Added out of name order: a search keeps the medium's order.
    disk1->AddFile("ZETA.TXT", "zz");
    // This entry and ARCH.TXT show that the read-only and archive bits never hide a file: both
    // turn up even with mask 00h.
    disk1->AddFile("RO.TXT", "", machine::kAttrReadOnly);
    disk1->AddFile("HIDDEN.SYS", "", machine::kAttrHidden);
    disk1->AddFile("SYSTEM.SYS", "", machine::kAttrSystem);
    disk1->AddFile("ARCH.TXT", "", machine::kAttrArchive);
    disk1->AddFile("KMX\\B.KMX", "bbb");
    disk1->AddFile("KMX\\A.KMX");
    disk1->AddFile("KMX\\NOTE.DOC");
    disk1->hasLabel = true;
    disk1->label = "PRINTERDISK";
    dos().SetDta(&dta);
  }

  // The names a search returns, comma-separated, or "error N" when 4Eh fails.
  std::string Names(const std::string& pattern, uint8_t attr) {
    // A failed first search yields the error number as text, so the tables can list failures
    // beside names: 3 for path not found, 15 for an invalid drive, 18 for no more files.
    if (!dos().FindFirst(pattern, attr)) return "error " + std::to_string(int(dos().LastError()));
    std::string out = dta.name;
    while (dos().FindNext()) out += std::string(",") + dta.name;
    // The loop ends on any failure, so this makes sure the search ran out of entries and did not
    // stop for another reason.
    EXPECT_EQ(dos().LastError(), DosError::kNoMoreFiles);
    return out;
  }

  FindData dta{};
};

// The hidden, system and directory bits add entries to the normal ones, while 08h alone selects
// just the label and is ignored beside 10h. The dot entries are not nodes of the fake disk; the
// kernel puts them in front, and only in a subdirectory. An 11-character label comes back with a
// dot after the eighth, as PRINTERD.ISK.
TEST_F(SearchTest, AttributeMasksChooseTheEntries) {
  struct {
    const char* name;
    const char* pattern;
    uint8_t attr;
    const char* want;
  } cases[] = {
      {"normal", "A:\\*.*", 0x00, "ZETA.TXT,RO.TXT,ARCH.TXT"},
      {"hidden and read-only", "A:\\*.*", 0x03, "ZETA.TXT,RO.TXT,HIDDEN.SYS,ARCH.TXT"},
      {"directories", "A:\\*.*", 0x10, "ZETA.TXT,RO.TXT,ARCH.TXT,KMX"},
      {"everything", "A:\\*.*", 0x17, "ZETA.TXT,RO.TXT,HIDDEN.SYS,SYSTEM.SYS,ARCH.TXT,KMX"},
      {"label alone", "A:\\*.*", 0x08, "PRINTERD.ISK"},
      {"label bit with others", "A:\\*.*", 0x18, "ZETA.TXT,RO.TXT,ARCH.TXT,KMX"},
      {"dot entries in a subdirectory", "A:\\KMX\\*.*", 0x10, ".,..,B.KMX,A.KMX,NOTE.DOC"},
      {"no dot entries without 10h", "A:\\KMX\\*.*", 0x00, "B.KMX,A.KMX,NOTE.DOC"},
      {"pattern", "a:\\kmx\\*.kmx", 0x10, "B.KMX,A.KMX"},
      {"question marks", "A:\\????.TXT", 0x00, "ZETA.TXT,RO.TXT,ARCH.TXT"},
      {"exact name", "A:\\KMX\\NOTE.DOC", 0x00, "NOTE.DOC"},
      {"relative to cwd", "KMX\\A.*", 0x00, "A.KMX"},
      {"no label in a subdirectory", "A:\\KMX\\*.*", 0x08, "error 18"},
      {"no match", "A:\\*.XYZ", 0x00, "error 18"},
      {"missing directory", "A:\\NONE\\*.*", 0x00, "error 3"},
      {"unknown drive", "Q:\\*.*", 0x00, "error 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(c.pattern, c.attr), c.want);
  }
}

TEST_F(SearchTest, FillsTheTransferArea) {
  disk1->Find("KMX\\B.KMX")->date = 0x1A21;
  disk1->Find("KMX\\B.KMX")->time = 0x6000;
  // Filling the area with CCh shows which bytes the search really writes. "B.KMX" needs only six
  // bytes with its terminator, so a zero at index 12 proves that the rest of the name field was
  // cleared.
  std::memset(&dta, 0xCC, sizeof dta);
  ASSERT_TRUE(dos().FindFirst("A:\\KMX\\B.KMX", 0));
  EXPECT_STREQ(dta.name, "B.KMX");
  // The unary plus makes a temporary value, so gtest compares that instead of binding a reference
  // to the field itself.
  EXPECT_EQ(+dta.size, 3u);
  EXPECT_EQ(+dta.date, 0x1A21);
  EXPECT_EQ(+dta.time, 0x6000);
  EXPECT_EQ(+dta.attrib, 0);
  EXPECT_EQ(dta.name[12], 0) << "the name field is cleared behind the name";

  // The blanks that pad a label to 11 characters are dropped, and with no extension left no dot is
  // added.
  disk1->label = "TARN1      ";
  ASSERT_TRUE(dos().FindFirst("A:\\*.*", 0x08));
  EXPECT_STREQ(dta.name, "TARN1");
  EXPECT_EQ(+dta.attrib, 0x08);
}

TEST_F(SearchTest, SearchesKeepTheirOwnState) {
  FindData other{};
  ASSERT_TRUE(dos().FindFirst("A:\\KMX\\*.*", 0));
  // Switching the area switches the search. The KMX search stood at B.KMX and goes on to A.KMX;
  // the root search stood at ZETA.TXT and goes on to RO.TXT.
  dos().SetDta(&other);
  ASSERT_TRUE(dos().FindFirst("A:\\*.TXT", 0));
  dos().SetDta(&dta);
  ASSERT_TRUE(dos().FindNext());
  EXPECT_STREQ(dta.name, "A.KMX");
  dos().SetDta(&other);
  ASSERT_TRUE(dos().FindNext());
  EXPECT_STREQ(other.name, "RO.TXT");

  // More searches than the kernel keeps: the oldest is forgotten, not confused.
  FindData first{};
  dos().SetDta(&first);
  ASSERT_TRUE(dos().FindFirst("A:\\*.*", 0));
  FindData later{};
  dos().SetDta(&later);
  // As many new searches as there are slots push out the one begun in the first area. The newest
  // still continues, and the oldest ends with no more files instead of picking up another search's
  // entries.
  for (int i = 0; i < machine::DosKernel::kSearchSlots; ++i)
    ASSERT_TRUE(dos().FindFirst("A:\\*.*", 0));
  EXPECT_TRUE(dos().FindNext());
  dos().SetDta(&first);
  EXPECT_FALSE(dos().FindNext());
  EXPECT_EQ(dos().LastError(), DosError::kNoMoreFiles);

  // An area that never held a search, filled with zeros or with FFh, must be refused and not taken
  // for a live one.
  FindData blank{};
  dos().SetDta(&blank);
  EXPECT_FALSE(dos().FindNext());
  std::memset(&blank, 0xFF, sizeof blank);
  EXPECT_FALSE(dos().FindNext());
}

// The search is repeated after the handler puts the disk back, so the caller sees a normal result
// and only one critical error is logged.
TEST_F(SearchTest, SearchingAnEmptyDriveAsksTheHandler) {
  Eject();
  Criticals().answer = [&](const CriticalCall&) -> uint8_t {
    Insert(0);
    return 1;
  };
  EXPECT_EQ(Names("A:\\K*.*", 0x10), "KMX");
  EXPECT_EQ(Criticals().calls.size(), 1u);
}

// The extended FCB of the label services: FFh, five zeros, attribute, drive, name.
struct LabelFcb {
  // 44 bytes are a 7-byte prefix and a 37-byte FCB. The drive is then at offset 7, 0 for the
  // current one and 1 for A:, and the name at 8 to 18.
  uint8_t bytes[44] = {0xFF, 0, 0, 0, 0, 0, 0x08};
  LabelFcb(uint8_t drive, const char* name11) {
    bytes[7] = drive;
    // Copies exactly 11 bytes without a terminator, so the name must be padded with blanks to that
    // length.
    std::memcpy(bytes + 8, name11, 11);
  }
};

class FcbLabelTest : public KernelTest {
 protected:
  FcbLabelTest() {
    disk1->hasLabel = true;
    disk1->label = "PRINTERDISK";
    std::memset(area, 0xCC, sizeof area);
    dos().SetDta(area);
  }
  // The result has no terminator, so the length is given and the padding blanks are kept.
  std::string Found() const { return std::string(reinterpret_cast<const char*>(area) + 8, 11); }

  uint8_t area[64];
};

TEST_F(FcbLabelTest, FindReadsTheLabelIntoTheTransferArea) {
  struct {
    const char* name;
    uint8_t drive;
    const char* fcbName;
    uint8_t al;
  } cases[] = {
      {"current drive, all wildcards", 0, "???????????", 0x00},
      {"A:, star pattern", 1, "*.*        ", 0x00},
      {"phantom B:", 2, "???????????", 0x00},
      {"fixed disk without a label", 3, "???????????", 0xFF},
      {"unknown drive", 5, "???????????", 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refilling the area for each case keeps an earlier result from passing as a new one.
    std::memset(area, 0xCC, sizeof area);
    LabelFcb fcb(c.drive, c.fcbName);
    ASSERT_EQ(dos().FcbFindFirst(fcb.bytes), c.al);
    if (c.al != 0) continue;
    EXPECT_EQ(area[0], 0xFF);
    EXPECT_EQ(area[6], 0x08);
    EXPECT_EQ(Found(), "PRINTERDISK");
    // The attribute follows the 11 name bytes: 8 + 11 = 19. Prefix, drive byte and a 32-byte
    // directory entry add up to 40, so offset 40 must still hold CCh.
    EXPECT_EQ(area[19], 0x08);
    EXPECT_EQ(area[40], 0xCC) << "40 bytes written, no more";
  }

  // A label search needs both the FFh prefix and attribute 08h; without either one the call fails,
  // although the disk has a label.
  LabelFcb plainAttr(0, "???????????");
  plainAttr.bytes[6] = 0;
  EXPECT_EQ(dos().FcbFindFirst(plainAttr.bytes), 0xFF);
  uint8_t normalFcb[37] = {0, '?', '?', '?', '?', '?', '?', '?', '?', '?', '?', '?'};
  EXPECT_EQ(dos().FcbFindFirst(normalFcb), 0xFF);
}

TEST_F(FcbLabelTest, DeleteAndCreateReplaceTheLabel) {
  // The name must match before anything is deleted. The next call uses lower case and succeeds, so
  // case is ignored.
  EXPECT_EQ(dos().FcbDelete(LabelFcb(0, "OTHER      ").bytes), 0xFF);
  EXPECT_TRUE(disk1->hasLabel);
  EXPECT_EQ(dos().FcbDelete(LabelFcb(0, "printerdisk").bytes), 0x00);
  EXPECT_FALSE(disk1->hasLabel);
  EXPECT_EQ(dos().FcbDelete(LabelFcb(0, "???????????").bytes), 0xFF) << "nothing left to delete";
  EXPECT_EQ(dos().FcbFindFirst(LabelFcb(0, "???????????").bytes), 0xFF);

  LabelFcb tarn1(1, "TARN1      ");
  EXPECT_EQ(dos().FcbCreate(tarn1.bytes), 0x00);
  // Label creation follows the open and close pattern of files, so the close must succeed too,
  // though the label is on the disk after it as well.
  EXPECT_EQ(dos().FcbClose(tarn1.bytes), 0x00);
  EXPECT_EQ(disk1->label, "TARN1      ");
  ASSERT_EQ(dos().FcbFindFirst(LabelFcb(0, "*.*        ").bytes), 0x00);
  EXPECT_EQ(Found(), "TARN1      ") << "read back with its blanks";

  EXPECT_EQ(dos().FcbCreate(LabelFcb(1, "TARN2      ").bytes), 0x00);
  EXPECT_EQ(disk1->label, "TARN2      ") << "a second create replaces the label";

  // The drive byte picks the disk: labelling C: must leave the floppy's label alone.
  EXPECT_EQ(dos().FcbCreate(LabelFcb(3, "FIXED      ").bytes), 0x00);
  EXPECT_EQ(fixed->label, "FIXED      ");
  EXPECT_EQ(disk1->label, "TARN2      ");
}

TEST_F(FcbLabelTest, LabellingAProtectedDiskRaisesAWriteError) {
  disk1->writeProtected = true;
  Criticals().answer = [](const CriticalCall&) -> uint8_t { return 2; };
  // Abort ends the program with status 1 from inside FcbCreate. The label must still be the old
  // one, since the disk refuses before changing anything.
  EXPECT_EQ(tm().Catch([&] { dos().FcbCreate(LabelFcb(0, "TARN1      ").bytes); }), 1);
  ASSERT_EQ(Criticals().calls.size(), 1u);
  EXPECT_EQ(Criticals().calls[0].ah, 0x01);
  EXPECT_EQ(Criticals().calls[0].di, 0);
  EXPECT_EQ(disk1->label, "PRINTERDISK");
}

}  // namespace
}  // namespace testing_support
