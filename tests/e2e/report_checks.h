#pragma once

// Checks of a run's --report against the media the run leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

// The files of the report on the drive are exactly the regular files below
// root but the untouched ones, each with its size, DOS date and time and hash.
::testing::AssertionResult FilesMatchTree(const nlohmann::json& report, const std::string& drive,
                                          const std::string& root,
                                          const std::vector<std::string>& untouched = {});

// The report's entry for the medium at path; null, and a failure, when it has none.
const nlohmann::json* MediumAt(const nlohmann::json& report, const std::string& path);

}  // namespace e2e
