/*
 * Starts a Node script as a child process, learns its port from the first line the child prints,
 * and kills and reaps the child on destruction. The constructor blocks until that line or the end
 * of output arrives, so requests() can connect once construction succeeds.
 */
#include "fake_ai_process.h"

#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace lectorin {

FakeAiProcess::FakeAiProcess() {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::string script = LECTORIN_FAKE_AI_SCRIPT;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::execlp("node", "node", script.c_str(), "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The fake prints "listening <port>" once it accepts connections.
  std::string line;
  // The parent's write end is already closed, so a child that exits early makes read return 0 and
  // ends the loop.
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  if (line.rfind("listening ", 0) != 0) throw std::runtime_error("the fake AI service did not start: " + line);
  // "listening " is 10 characters long, so "listening 4321" leaves "4321".
  port_ = std::stoi(line.substr(10));
}

FakeAiProcess::~FakeAiProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

nlohmann::json FakeAiProcess::requests() const {
  httplib::Client client("127.0.0.1", port_);
  auto reply = client.Get("/requests");
  if (!reply) throw std::runtime_error("the fake AI service does not answer");
  return nlohmann::json::parse(reply->body);
}

}  // namespace lectorin
