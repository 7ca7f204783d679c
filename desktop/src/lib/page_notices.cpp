/*
 * Queues JSON notices in arrival order and hands them over as one batch; the builders mark each
 * notice with a "kind" field.
 */
#include "page_notices.h"

namespace lectorin {

void PageNotices::add(nlohmann::json notice) {
  pending_.push_back(std::move(notice));
  // A call adds one notice, so dropping one holds the limit: the 21st pushes out the oldest and 20
  // stay.
  if (pending_.size() > kKept) pending_.erase(pending_.begin());
}

nlohmann::json PageNotices::take() {
  nlohmann::json taken = nlohmann::json::array();
  for (nlohmann::json& notice : pending_) taken.push_back(std::move(notice));
  pending_.clear();
  return taken;
}

nlohmann::json server_restarted_notice() { return {{"kind", "serverRestarted"}}; }

nlohmann::json page_reloaded_notice() { return {{"kind", "pageReloaded"}}; }

nlohmann::json download_saved_notice(const std::string& path) { return {{"kind", "downloadSaved"}, {"path", path}}; }

nlohmann::json download_failed_notice(const std::string& name, const std::string& reason) {
  return {{"kind", "downloadFailed"}, {"name", name}, {"reason", reason}};
}

}  // namespace lectorin
