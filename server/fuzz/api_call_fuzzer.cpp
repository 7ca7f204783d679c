// libFuzzer target: every input is replayed as calls through the server's
// call path (see api_call_replay.h for the input form). A reply that breaks
// the call contract aborts, so libFuzzer keeps the input as a crash.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "api_call_replay.h"

namespace {

// One data folder for the whole run; in /dev/shm when there is one, since
// every call commits with a full sync.
std::filesystem::path make_run_folder() {
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
  std::string pattern = (base / "lectorin-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

struct RunFolder {
  std::filesystem::path path = make_run_folder();
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

struct Run {
  RunFolder folder;  // removed after the replay has closed the database
  lectorin::ApiCallReplay replay{folder.path};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Run run;
  auto faults = run.replay.run(std::string_view(reinterpret_cast<const char*>(data), size));
  if (faults.empty()) return 0;
  for (const std::string& fault : faults) std::fprintf(stderr, "[fuzz] %s\n", fault.c_str());
  std::abort();
}
