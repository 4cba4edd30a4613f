// A host change that fails once (a create, a held write, a time set, the
// rename that gives a linked file a copy of its own) is a hardware error of
// the DOS call, with the host's errno; the same call made again, as Retry
// makes it, succeeds and leaves the file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "machine/media/media_run.h"
#include "support/test_data.h"
#include "tests/machine/dir_medium_fixture.h"

namespace machine::dir_test {
namespace {

constexpr uint16_t kDate = (13 << 9) | (6 << 5) | 1;
constexpr uint16_t kTime = (9 << 11) | (30 << 5);

bool FailedWithEio(const Status& s) { return s.hard() && s.hostErrno == EIO; }

TEST(DirMediumFaults, AFailedHostChangeFailsItsCallAndTheCallMadeAgainSucceeds) {
  const std::string big = testing_support::Pattern(300000, "big");
  struct Case {
    const char* name;
    int skip;  // host changes of the call that come before the one that fails
    // The call that is to fail, made once more after the failure.
    std::function<void(Medium&, const TempDir&)> before;
    std::function<Status(Medium&, std::unique_ptr<MediumFile>*)> call;
    std::function<void(Medium&, const TempDir&, std::unique_ptr<MediumFile>*)> after;
  } cases[] = {
      {"create", 0, nullptr,
       [](Medium& m, std::unique_ptr<MediumFile>* f) { return m.Create({"NEW.DAT"}, 0, f); },
       [](Medium& m, const TempDir&, std::unique_ptr<MediumFile>* f) {
         EXPECT_EQ(Put(**f, 0, "new"), 3u);
         EXPECT_OK((*f)->Close());
         EXPECT_EQ(ReadAll(m, {"NEW.DAT"}), "new");
       }},
      {"held write that fills the buffer", 0,
       [&](Medium& m, const TempDir&) {
         std::unique_ptr<MediumFile> f;
         ASSERT_TRUE(m.Create({"BIG.DAT"}, 0, &f).ok());
         for (uint32_t at = 0; at < 196608; at += 65536)
           EXPECT_EQ(Put(*f, at, big.substr(at, 65536)), 65536u);
         EXPECT_OK(f->Close());
       },
       [&](Medium& m, std::unique_ptr<MediumFile>* f) {
         Status s = m.Open({"BIG.DAT"}, true, f);
         if (!s.ok()) return s;
         uint32_t put = 0;
         return (*f)->Write(196608, reinterpret_cast<const uint8_t*>(big.data()) + 196608,
                            uint32_t(big.size() - 196608), &put);
       },
       [&](Medium& m, const TempDir&, std::unique_ptr<MediumFile>* f) {
         EXPECT_OK((*f)->Close());
         EXPECT_OK(m.Settle());
         EXPECT_TRUE(ReadAll(m, {"BIG.DAT"}) == big);
       }},
      // The two bytes go straight to the host; the time set after them fails.
      {"time set at the close", 1, [](Medium&, const TempDir& dir) { dir.Write("OLD.DAT", "old"); },
       [](Medium& m, std::unique_ptr<MediumFile>* f) {
         if (!*f) {
           Status s = m.Open({"OLD.DAT"}, true, f);
           if (!s.ok()) return s;
           EXPECT_EQ(Put(**f, 3, "er"), 2u);
           EXPECT_OK((*f)->SetTime(kDate, kTime));
         }
         return (*f)->Close();
       },
       [](Medium& m, const TempDir&, std::unique_ptr<MediumFile>*) {
         DirEntry e;
         EXPECT_OK(m.Stat({"OLD.DAT"}, &e));
         EXPECT_EQ(e.date, kDate);
         EXPECT_EQ(e.time, kTime);
         EXPECT_EQ(ReadAll(m, {"OLD.DAT"}), "older");
       }},
      {"rename that gives a linked file its own copy", 1,
       [](Medium&, const TempDir& dir) {
         dir.Write("LINKED.DAT", "shared");
         ASSERT_EQ(::link((dir.str() + "/LINKED.DAT").c_str(), (dir.str() + "/.other").c_str()), 0);
       },
       [](Medium& m, std::unique_ptr<MediumFile>* f) { return m.Open({"LINKED.DAT"}, true, f); },
       [](Medium& m, const TempDir& dir, std::unique_ptr<MediumFile>* f) {
         EXPECT_EQ(Put(**f, 0, "SHARED"), 6u);
         EXPECT_OK((*f)->Close());
         EXPECT_EQ(ReadAll(m, {"LINKED.DAT"}), "SHARED");
         EXPECT_EQ(dir.Read(".other"), "shared");
         // No temporary copy is left beside them.
         EXPECT_EQ(HostNames(dir), (std::vector<std::string>{".other", "LINKED.DAT"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto run = std::make_shared<MediaRun>();
    auto m = Fixed(dir, run);
    if (c.before) c.before(*m, dir);
    run->faults.FailNth(run->faults.Seen() + 1 + uint64_t(c.skip), EIO);
    std::unique_ptr<MediumFile> f;
    Status failed = c.call(*m, &f);
    EXPECT_TRUE(FailedWithEio(failed)) << Str(failed) << " errno " << failed.hostErrno;
    EXPECT_OK(c.call(*m, &f));
    ASSERT_TRUE(f);
    c.after(*m, dir, &f);
  }
}

}  // namespace
}  // namespace machine::dir_test
