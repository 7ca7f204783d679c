#pragma once
// The AI editor: answers "ai.chat" by streaming from the writer's
// OpenAI-compatible service, keeps every answer, and stops when asked.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ai/chat_stream.h"
#include "ai/review_context.h"
#include "ai/stream_registry.h"
#include "settings/settings_store.h"
#include "storage/data_service.h"

namespace lectorin {

// The chat address of the settings' service, or the ApiError that says
// which setting to mend.
std::string usable_chat_url(const Settings& settings);
// The same for the service's model list, which needs no model.
std::string usable_models_url(const Settings& settings);
// "host:port" of an address, as messages name the service.
std::string service_host(const std::string& url);

class AiGateway {
 public:
  // How long a stop waits for the stopped answer to be stored: far beyond the
  // moment the upstream call notices, short of a page that gives up.
  static constexpr std::chrono::milliseconds kCancelPatience{10000};

  AiGateway(DataService& data, SettingsStore& settings) : data_(data), settings_(settings) {}

  // Checks the request and the settings, then starts the upstream call on a
  // thread of its own. Throws ApiError for anything wrong before a byte is
  // sent upstream.
  std::shared_ptr<ChatStream> start(const nlohmann::json& body);
  // Returns once what arrived is stored (the page reloads the turn then).
  void cancel(const std::string& turn_id) { registry_.cancel(turn_id, kCancelPatience); }
  // Throws the ApiError "ai.chat" would answer with when the settings name no
  // usable address, model or key; asks the service nothing.
  void check_config() const { usable_chat_url(settings_.current()); }
  // The context every request of the conversation carries, as "ai.chat" sends it.
  ReviewContext context(const std::string& doc_id, const std::string& conv_id);
  size_t context_budget() const { return settings_.context_budget(); }
  StreamRegistry& registry() { return registry_; }

 private:
  DataService& data_;
  SettingsStore& settings_;
  StreamRegistry registry_;
};

// The page's conversation so far, checked and kept within `budget`
// characters by dropping the oldest messages (the last one always stays).
nlohmann::json checked_messages(const nlohmann::json& messages, size_t budget);

}  // namespace lectorin
