#pragma once
// A folder of the running test's own under the system's temporary folder. The process id is part
// of its name: the same test may run at the same moment in another build on this machine, and a
// folder named after the test alone would be filled and emptied under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path scratch_dir(const std::string& prefix) {
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}
