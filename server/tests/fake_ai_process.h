#pragma once
// Runs the shared fake AI service (testing/fake-ai/server.mjs) on a free
// loopback port for the length of a test.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>

namespace lectorin {

class FakeAiProcess {
 public:
  FakeAiProcess();
  ~FakeAiProcess();
  FakeAiProcess(const FakeAiProcess&) = delete;
  FakeAiProcess& operator=(const FakeAiProcess&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
  // Every request the fake received, oldest first.
  nlohmann::json requests() const;

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace lectorin
