/*
 * Runs real shell scripts through ChildProcess and checks the events they leave in the queue. Each
 * test that spawns successfully drains the queue to its end before looking for the termination,
 * because output and termination come from different threads in no fixed order. Checks across
 * stdout, stderr and termination therefore filter by kind and do not compare one overall sequence.
 */
#include "child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

fs::path write_script(const fs::path& folder, const std::string& body) {
  fs::path script = folder / "child.sh";
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is run; Linux refuses to execute a file that is open for
  // writing.
  std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// Blocks until the child has ended and both output pipes have closed, since only then does pop
// give none.
std::vector<ProcessEvent> all_events(ProcessEventQueue& events) {
  std::vector<ProcessEvent> taken;
  while (std::optional<ProcessEvent> event = events.pop()) taken.push_back(*event);
  return taken;
}

std::vector<std::string> texts_of(const std::vector<ProcessEvent>& events, ProcessEvent::Kind kind) {
  std::vector<std::string> texts;
  for (const ProcessEvent& event : events) {
    if (event.kind == kind) texts.push_back(event.text);
  }
  return texts;
}

// The pointer leads into the caller's vector, which must stay alive and unchanged while it is
// used; null when there was no termination.
const ProcessEvent* termination_in(const std::vector<ProcessEvent>& events) {
  for (const ProcessEvent& event : events) {
    if (event.kind == ProcessEvent::Kind::Terminated) return &event;
  }
  return nullptr;
}

TEST(ChildProcess, DeliversOutputLinesAndTheExitCode) {
  TempDir temp;
  // The printf text ends without a line break, which covers the remainder pushed when the pipe
  // closes.
  fs::path script = write_script(temp.path(), "echo one; echo two; echo oops >&2; printf 'no newline'; exit 3");
  std::string error;
  std::optional<SpawnedProcess> spawned = ChildProcess::spawn(script, {}, error);
  ASSERT_TRUE(spawned) << error;

  std::vector<ProcessEvent> events = all_events(*spawned->events);
  EXPECT_EQ(texts_of(events, ProcessEvent::Kind::StdoutLine), (std::vector<std::string>{"one", "two", "no newline"}));
  EXPECT_EQ(texts_of(events, ProcessEvent::Kind::StderrLine), std::vector<std::string>{"oops"});
  const ProcessEvent* ended = termination_in(events);
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->exit_code, 3);
  EXPECT_EQ(ended->signal, std::nullopt);
}

TEST(ChildProcess, AddsVariablesToTheInheritedEnvironment) {
  TempDir temp;
  ::setenv("LECTORIN_TEST_INHERITED", "kept", 1);
  ::setenv("PORT", "1", 1);
  // PORT is "1" in this process and "4321" in the additions, so the first field shows that the
  // addition wins; the last shows the inherited working directory.
  fs::path script = write_script(temp.path(), "echo \"$PORT|$HOST|$LECTORIN_TEST_INHERITED|$(pwd)\"");
  std::string error;
  std::optional<SpawnedProcess> spawned = ChildProcess::spawn(script, {{"PORT", "4321"}, {"HOST", "127.0.0.1"}}, error);
  ::unsetenv("PORT");
  ASSERT_TRUE(spawned) << error;
  std::vector<ProcessEvent> events = all_events(*spawned->events);
  EXPECT_EQ(texts_of(events, ProcessEvent::Kind::StdoutLine),
            std::vector<std::string>{"4321|127.0.0.1|kept|" + fs::current_path().string()});
}

TEST(ChildProcess, KillEndsItWithSigkill) {
  TempDir temp;
  // With exec, sleep takes over the shell's process. Otherwise the kill would end only the shell,
  // and a surviving sleep would hold the pipes open, keeping the drain waiting for up to 30
  // seconds.
  fs::path script = write_script(temp.path(), "echo started; exec sleep 30");
  std::string error;
  std::optional<SpawnedProcess> spawned = ChildProcess::spawn(script, {}, error);
  ASSERT_TRUE(spawned) << error;
  std::optional<ProcessEvent> first = spawned->events->pop();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "started");
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(spawned->process->pid(), 0), 0);

  spawned->process->kill();
  spawned->process->kill();  // a second kill is harmless
  const ProcessEvent* ended = nullptr;
  std::vector<ProcessEvent> events = all_events(*spawned->events);
  ended = termination_in(events);
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->signal, SIGKILL);
  EXPECT_EQ(ended->exit_code, std::nullopt);
}

TEST(ChildProcess, DroppingTheHandleKillsTheChild) {
  TempDir temp;
  fs::path script = write_script(temp.path(), "exec sleep 30");
  std::string error;
  std::optional<SpawnedProcess> spawned = ChildProcess::spawn(script, {}, error);
  ASSERT_TRUE(spawned) << error;
  // The queue is owned separately from the handle, so it can still be drained after the child's
  // owner is gone.
  spawned->process.reset();
  const ProcessEvent* ended = nullptr;
  std::vector<ProcessEvent> events = all_events(*spawned->events);
  ended = termination_in(events);
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->signal, SIGKILL);
}

TEST(ChildProcess, AMissingFileCannotBeSpawned) {
  TempDir temp;
  std::string error;
  EXPECT_FALSE(ChildProcess::spawn(temp.path() / "lectorin-server", {}, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // The error must name the path as well as the system's reason.
  EXPECT_NE(error.find((temp.path() / "lectorin-server").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace lectorin
