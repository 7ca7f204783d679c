// The call fuzzer's hand-written seeds and every input it once broke the
// server with, replayed through the same call path (no clang needed), each
// against a fresh data directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "api_call_replay.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ApiCallReplay, SeedsAndKeptCrashesAreAnsweredSoundly) {
  auto inputs = inputs_in(LECTORIN_FUZZ_DIR "/seeds");
  ASSERT_FALSE(inputs.empty());
  auto crashes = inputs_in(LECTORIN_FUZZ_DIR "/regressions");
  inputs.insert(inputs.end(), crashes.begin(), crashes.end());
  for (const auto& file : inputs) {
    SCOPED_TRACE(file.filename().string());
    TempDir dir;
    ApiCallReplay replay(dir.path());
    auto faults = replay.run(read_file(file));
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
}

}  // namespace
}  // namespace lectorin
