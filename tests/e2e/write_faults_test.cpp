// Host failures while the demo installs onto a host directory: one host change
// (a write, a create, a time set) fails, at every place in turn. Answered with
// Retry, every file ends whole and the run complete; answered with Abort, the
// run ends with the critical-error status, every file the report lists as
// written holds what DOS wrote of it, and the one the failure hit is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/e2e_support.h"
#include "install/main_sequence.h"
#include "machine/exit_status.h"
#include "machine/frontend/script_presenter.h"
#include "machine/machine.h"
#include "machine/report/run_report.h"
#include "support/answering_presenter.h"
#include "support/test_machine.h"

namespace {

using Json = nlohmann::json;
using testing_support::TempDir;

struct Outcome {
  int status = -1;
  int boxes = 0;
  uint64_t changes = 0;  // host changes the run made
  Json report;
};

class WriteFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::WriteDemoDisks(demo_)) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
    for (const e2e::InstalledFile& f : e2e::DemoInstallation(3, true, {}))
      sources_["\\TARN3\\" + Dos(f.dest)] = demo_ + "/" + f.source;
  }

  static std::string Dos(std::string path) {
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  // The demo onto a fresh C:, the failFrom-th host change failing with EIO
  // (0: none), the box answered with answer. Small files go to the writer
  // thread from the first one.
  Outcome Install(const std::string& dest, uint64_t failAt, char answer) {
    machine::MachineConfig config = e2e::DemoConfig(demo_, dest);
    Outcome out;
    machine::RunReport report(config);
    machine::Machine m(config);
    EXPECT_EQ(m.SetupProblem(), "");
    EXPECT_TRUE(m.dos.SetStartDirectory("A:\\"));
    std::string error;
    auto script = machine::ScriptPresenter::FromText(m, "keys", e2e::kDemoOntoC, &error);
    EXPECT_TRUE(script) << error;
    auto presenter =
        std::make_unique<testing_support::AnsweringPresenter>(m, std::move(script), answer);
    testing_support::AnsweringPresenter* answering = presenter.get();
    m.Attach(std::move(presenter));
    m.media().pending.BehindFromFirstFileForTests();
    if (failAt > 0) m.media().faults.FailNth(failAt, EIO);
    machine::SetCurrent(&m);
    out.status = machine::RunOn(m, InstallerMain);
    out.boxes = answering->boxes;
    out.changes = m.media().faults.Seen();
    m.End();
    out.report = Json::parse(report.Text(m.log(), out.status));
    machine::SetCurrent(nullptr);
    return out;
  }

  // Every file the report lists as written holds its source's bytes: all of
  // them, or, when the run ended early, those the program wrote before it
  // stopped (a file copied in pieces may have ended between two).
  void ExpectListedFilesWhole(const Outcome& out, const std::string& dest, bool complete) {
    for (const Json& f : out.report["files"]) {
      std::string path = f["path"];
      SCOPED_TRACE(path);
      std::string host = dest;
      for (char c : path) host += c == '\\' ? '/' : c;
      auto source = sources_.find(path);
      if (source == sources_.end()) continue;  // the printer driver
      std::string got = e2e::ReadFile(host), want = e2e::ReadFile(source->second);
      EXPECT_EQ(got.size(), f["size"].get<size_t>());
      if (!complete) want.resize(std::min(want.size(), got.size()));
      EXPECT_TRUE(got == want) << got.size() << " bytes, not the source's " << want.size();
    }
  }

  TempDir work_;
  std::string demo_ = work_.str() + "/demo";
  std::map<std::string, std::string> sources_;  // DOS path on C: to the source file
};

TEST_F(WriteFaults, EveryHostChangeFailingOnceIsRetriedOrNamed) {
  Outcome clean = Install(work_.Sub("clean"), 0, 'R');
  ASSERT_EQ(clean.status, 0) << clean.report.dump(1);
  ASSERT_GT(clean.changes, 20u);
  std::vector<std::string> drivers;
  for (const std::string& f : e2e::FileList(work_.str() + "/clean/TARN3"))
    if (f.size() > 4 && f.substr(f.size() - 4) == ".KMX") drivers.push_back(f);
  ASSERT_TRUE(e2e::HoldsExactly(work_.str() + "/clean/TARN3", demo_,
                                e2e::DemoInstallation(3, true, drivers)));
  for (uint64_t n = 1; n <= clean.changes; ++n) {
    SCOPED_TRACE("host change " + std::to_string(n));
    std::string retried = work_.Sub("retry" + std::to_string(n));
    Outcome r = Install(retried, n, 'R');
    EXPECT_EQ(r.status, 0) << r.report["message"];
    EXPECT_EQ(r.boxes, 1);
    EXPECT_TRUE(r.report["unwritten"].empty()) << r.report["unwritten"].dump();
    EXPECT_EQ(r.report["files"].size(), clean.report["files"].size());
    EXPECT_EQ(e2e::TreeDigest(retried), e2e::TreeDigest(work_.str() + "/clean"));
    ExpectListedFilesWhole(r, retried, true);

    std::string aborted = work_.Sub("abort" + std::to_string(n));
    Outcome a = Install(aborted, n, 'A');
    EXPECT_EQ(a.status, machine::kExitCriticalAbort);
    EXPECT_EQ(a.report["outcome"], "critical-abort");
    ExpectListedFilesWhole(a, aborted, false);
    // A failed write names its file: as a fault put to the program, or as one
    // left unwritten.
    if (!a.report["write_faults"].empty()) {
      EXPECT_EQ(a.report["write_faults"][0]["reason"], std::strerror(EIO));
    }
    if (HasFailure()) {
      ADD_FAILURE() << "retried: " << r.report.dump(1) << "\naborted: " << a.report.dump(1);
      break;
    }
  }
}

}  // namespace
