#pragma once
// What the shell has to tell the page: the server was started again, the
// page was reloaded after its web process crashed, where an export went.
// The page takes them with "lectorin:notices|take" when it starts and
// whenever the shell fires "lectorin:notice", so a notice made while the
// page reloads is not lost. Used on the main thread only.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lectorin {

class PageNotices {
 public:
  // A page that never takes its notices (not ours, or broken) keeps only the newest.
  static constexpr std::size_t kKept = 20;

  void add(nlohmann::json notice);
  // The pending notices, oldest first, as a JSON array; none are left.
  nlohmann::json take();

 private:
  std::vector<nlohmann::json> pending_;
};

nlohmann::json server_restarted_notice();
nlohmann::json page_reloaded_notice();
nlohmann::json download_saved_notice(const std::string& path);
nlohmann::json download_failed_notice(const std::string& name, const std::string& reason);

// The script that tells the page to take its notices.
inline constexpr const char* kNoticeEventScript = "window.dispatchEvent(new CustomEvent('lectorin:notice'))";

}  // namespace lectorin
