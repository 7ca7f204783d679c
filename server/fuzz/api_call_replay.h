#pragma once
// Replays a fuzz input through the server's own call path, with no socket:
// the request guard, the nesting check, JSON parsing, the action table and
// the envelope, against a data directory of its own.
//
// An input is one or more calls separated by a line "%%". Each call is
//
//   <action>
//   @<Header>: <value>     (any number; each replaces the default of that name)
//   <body>                 (everything else, up to the next "%%" line)
//
// The defaults are "Host: 127.0.0.1:0" (the server is never bound, so its
// port is 0) and "Content-Type: application/json". "$0" … "$9" in a body
// stand for the record ids (members named "id") that the earlier calls of the
// same input answered with, in the order they first appeared, so that a call
// can reach what an earlier one made.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lectorin {

class ApiCallReplay {
 public:
  // Keeps the settings and the database under `root`, which must exist.
  explicit ApiCallReplay(const std::filesystem::path& root);
  ~ApiCallReplay();
  ApiCallReplay(const ApiCallReplay&) = delete;
  ApiCallReplay& operator=(const ApiCallReplay&) = delete;

  // Runs every call of `input`, then deletes every document so the next
  // input starts from the same state. Returns each reply that broke the
  // call contract (wrong status, no JSON envelope, an internal or storage
  // failure); empty when every reply was sound.
  std::vector<std::string> run(std::string_view input);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lectorin
