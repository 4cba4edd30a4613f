// Two machines in one process, each on its own thread, install the demo at the
// same time onto drives of their own: each machine's state is its run's, and
// the installer's is its thread's.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "install/main_sequence.h"
#include "machine/frontend/script_presenter.h"
#include "machine/machine.h"
#include "machine/report/run_report.h"
#include "support/test_machine.h"

namespace {

using Json = nlohmann::json;
using testing_support::TempDir;

struct Installed {
  int status = -1;
  Json report;
  std::string error;
};

// The demo onto dest as drive C:, on the calling thread.
Installed InstallDemo(const std::string& demo, const std::string& dest) {
  machine::MachineConfig config = e2e::DemoConfig(demo, dest);
  Installed out;
  machine::RunReport report(config);
  machine::Machine m(config);
  if (!m.SetupProblem().empty() || !m.dos.SetStartDirectory("A:\\")) {
    out.error = "no machine: " + m.SetupProblem();
    return out;
  }
  auto presenter = machine::ScriptPresenter::FromText(m, "keys", e2e::kDemoOntoC, &out.error);
  if (!presenter) return out;
  m.Attach(std::move(presenter));
  machine::SetCurrent(&m);
  out.status = machine::RunOn(m, InstallerMain);
  m.End();
  out.report = Json::parse(report.Text(m.log(), out.status));
  machine::SetCurrent(nullptr);
  return out;
}

TEST(TwoMachines, InstallTheDemoAtOnceEachOntoItsOwnDrive) {
  TempDir work;
  std::string demo = work.str() + "/demo";
  if (!e2e::WriteDemoDisks(demo)) GTEST_SKIP() << "tarn_demo is not built beside tarninst";
  std::string alone = work.Sub("alone");
  Installed reference = InstallDemo(demo, alone);
  ASSERT_EQ(reference.status, 0) << reference.error;

  std::vector<std::string> dests = {work.Sub("first"), work.Sub("second")};
  std::vector<Installed> results(dests.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < dests.size(); ++i)
    threads.emplace_back([&, i] { results[i] = InstallDemo(demo, dests[i]); });
  for (std::thread& t : threads) t.join();

  for (size_t i = 0; i < dests.size(); ++i) {
    SCOPED_TRACE(dests[i]);
    EXPECT_EQ(results[i].status, 0) << results[i].error;
    EXPECT_EQ(e2e::TreeDigest(dests[i]), e2e::TreeDigest(alone));
    // The same report but for the paths of the media.
    Json got = results[i].report, want = reference.report;
    for (Json* r : {&got, &want}) (*r)["media"] = Json::array();
    EXPECT_EQ(got, want);
    EXPECT_EQ(results[i].report["media"].size(), reference.report["media"].size());
  }
}

}  // namespace
