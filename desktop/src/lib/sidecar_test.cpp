/*
 * Tests the drain with a hand-filled queue, the limits of ServerOutput, and the kill at exit with
 * a real child process. The drain runs on the test's own thread, so its results can be compared as
 * soon as it returns. The Cleanup fixture spawns a sleeping script and learns of its death from
 * the event queue.
 */
#include "sidecar.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

TEST(OutputDrain, ShowsOnlyErrorsAndTheTerminationAndKeepsTheErrorLines) {
  ProcessEventQueue events(1);
  events.push({ProcessEvent::Kind::StdoutLine, "lectorin-server listening on http://127.0.0.1:1/", {}, {}});
  events.push({ProcessEvent::Kind::StderrLine, "database opened", {}, {}});
  events.push({ProcessEvent::Kind::Error, "read failed", {}, {}});
  events.push({ProcessEvent::Kind::Terminated, {}, 1, std::nullopt});
  // Events after the first termination show that the drain reads on until the queue closes.
  events.push({ProcessEvent::Kind::StdoutLine, "late output", {}, {}});
  events.push({ProcessEvent::Kind::StderrLine, "late error", {}, {}});
  events.push({ProcessEvent::Kind::Terminated, {}, std::nullopt, SIGKILL});
  events.push({ProcessEvent::Kind::Terminated, {}, std::nullopt, std::nullopt});
  // Closes the queue; output_drain below returns only once pop() yields nothing.
  events.producer_done();

  std::vector<std::string> lines;
  std::vector<std::string> ends;
  ServerOutput output;
  output_drain(
      events, [&lines](std::string_view line) { lines.emplace_back(line); }, output,
      [&ends](const ProcessEvent& end) { ends.push_back(render_termination(end)); });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[sidecar] read failed",
                       "[sidecar] terminated: code=1 signal=none",
                       "[sidecar] terminated: code=none signal=9",
                       "[sidecar] terminated: code=none signal=none",
                   }));
  EXPECT_EQ(ends, (std::vector<std::string>{"code=1 signal=none", "code=none signal=9", "code=none signal=none"}));
  EXPECT_EQ(output.last_error_lines(), (std::vector<std::string>{"database opened", "late error"}));
  EXPECT_TRUE(output.wait_until_drained(std::chrono::milliseconds(0)));
}

TEST(ServerOutput, KeepsTheLastLinesEachCut) {
  ServerOutput output;
  for (int i = 0; i < 30; ++i) output.add_error_line("line " + std::to_string(i));
  output.add_error_line(std::string(5000, 'x'));
  std::vector<std::string> kept = output.last_error_lines();
  ASSERT_EQ(kept.size(), ServerOutput::kKeptLines);
  EXPECT_EQ(kept.front(), "line 11");
  EXPECT_EQ(kept.back(), std::string(ServerOutput::kLongestLine, 'x'));
  EXPECT_FALSE(output.end());
  // Nothing called set_drained, so a wait of 0 reports false at once.
  EXPECT_FALSE(output.wait_until_drained(std::chrono::milliseconds(0)));
}

class Cleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path script = temp_.path() / "server.sh";
    // exec puts sleep in the shell's place under the same process id, so the kill reaches it and
    // no child is left behind. The temporary stream closes at the end of the statement, before the
    // script is run.
    std::ofstream(script) << "#!/bin/sh\nexec sleep 30\n";
    fs::permissions(script, fs::perms::owner_all);
    std::string error;
    std::optional<SpawnedProcess> spawned = ChildProcess::spawn(script, {}, error);
    ASSERT_TRUE(spawned) << error;
    // The id and the queue are copied out before the handle moves into sidecar_, as the tests need
    // them after it is taken.
    pid_ = spawned->process->pid();
    events_ = spawned->events;
    sidecar_.emplace(std::move(spawned->process));
  }

  // Skips other events and waits for the end, so no test has to sleep; nothing when the queue
  // closes first or the process ended without a signal.
  std::optional<int> termination_signal() {
    while (std::optional<ProcessEvent> event = events_->pop()) {
      if (event->kind == ProcessEvent::Kind::Terminated) return event->signal;
    }
    return std::nullopt;
  }

  TempDir temp_;
  pid_t pid_ = -1;
  std::shared_ptr<ProcessEventQueue> events_;
  std::optional<SidecarState> sidecar_;
};

TEST_F(Cleanup, OnlyTheFinalEventKillsTheServer) {
  cleanup_on_shutdown(sidecar_, RunEvent::Ready);
  cleanup_on_shutdown(sidecar_, RunEvent::ExitRequested);
  // Signal 0 delivers nothing and only checks that the process can be signalled.
  EXPECT_EQ(::kill(pid_, 0), 0) << "the server must survive events before the exit";

  cleanup_on_shutdown(sidecar_, RunEvent::Exit);
  EXPECT_EQ(termination_signal(), SIGKILL);
  EXPECT_EQ(sidecar_->take(), nullptr) << "the handle is taken out";

  cleanup_on_shutdown(sidecar_, RunEvent::Exit);  // a second exit kills nothing and does not fail
}

}  // namespace
}  // namespace lectorin
