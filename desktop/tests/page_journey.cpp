#include "page_journey.h"

#include <fstream>
#include <iostream>

namespace lectorin {
namespace {

constexpr const char* kPrefix = "[journey] ";
constexpr double kExitGraceSeconds = 5;

}  // namespace

void write_journey_script(const std::filesystem::path& file, const nlohmann::json& config,
                          const std::filesystem::path& script) {
  std::ofstream(file) << "const journeyConfig = " << config.dump() << ";\n"
                      << read_text(LECTORIN_JOURNEY_HELPERS) << read_text(script);
}

PageJourney follow_page(ShellProcess& shell, const std::map<std::string, WaitHandler>& handlers, double quiet_seconds) {
  PageJourney journey;
  bool page_gone = false;
  for (;;) {
    std::optional<std::string> line = shell.read_line(quiet_seconds);
    if (!line) {
      // The shell's output may end once the test has ended the page itself;
      // a killed shell's pipe closes a moment before its end can be reaped.
      if (!page_gone || shell.wait_for_exit(kExitGraceSeconds) == std::nullopt) {
        journey.failure = "the page went quiet; shell stderr:\n" + shell.standard_error();
      }
      return journey;
    }
    if (!line->starts_with(kPrefix)) continue;
    std::string message = line->substr(std::string(kPrefix).size());
    std::cout << message << std::endl;
    if (message == "done") return journey;
    if (message.starts_with("fail ")) {
      journey.failure = "the journey stopped: " + message.substr(5);
      return journey;
    }
    if (message.starts_with("value ")) {
      std::size_t space = message.find(' ', 6);
      journey.values[message.substr(6, space - 6)] = nlohmann::json::parse(message.substr(space + 1));
    } else if (message.starts_with("wait ")) {
      std::string request = message.substr(5);
      std::size_t space = request.find(' ');
      std::string verb = request.substr(0, space);
      std::string argument = space == std::string::npos ? "" : request.substr(space + 1);
      auto handler = handlers.find(verb);
      std::optional<std::string> answer =
          handler == handlers.end() ? "no handler for " + verb : handler->second(argument);
      page_gone = !answer;
      if (answer) shell.send_line(*answer);
    }
  }
}

}  // namespace lectorin
