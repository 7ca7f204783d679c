/*
 * Turns one input text into a chain of server calls and judges each reply. The input is split at
 * separator lines, each part is parsed into an action, headers and a body, and ids gathered from
 * earlier replies are put into the body before the request goes straight to the API server object.
 * The reply is then checked for its form, and for drafts also for unchanged content. Settings and
 * database live as long as the replay object, while ids and faults belong to a single run.
 * Construction loads the settings and opens the database, so a run can start at once.
 */
#include "api_call_replay.h"

#include <httplib.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "ai/ai_gateway.h"
#include "export/export_formats.h"
#include "http/api_server.h"
#include "resources/documents.h"
#include "settings/settings_store.h"
#include "storage/data_service.h"

namespace lectorin {
namespace {

using nlohmann::json;

// Both newlines belong to the separator, so "%%" inside a longer line does not split, and the
// newline before it is not part of the body.
constexpr std::string_view kCallSeparator = "\n%%\n";
constexpr size_t kMaxCalls = 16;  // keeps one input quick
constexpr size_t kMaxIds = 10;    // "$0" … "$9"

// The desktop keyring is never asked: a fuzz run must not touch the writer's.
class NoKeyring : public SecretKeeper {
 public:
  // Each answer says there is no keyring: nothing is found, and a store reports failure instead of
  // claiming the secret was kept.
  bool available() override { return false; }
  std::optional<std::string> lookup() override { return std::nullopt; }
  bool store(const std::string&) override { return false; }
  void clear() override {}
};

struct Call {
  std::string action;
  httplib::Headers headers{{"Host", "127.0.0.1:0"}, {"Content-Type", "application/json"}};
  std::string body;
};

// Cuts the first line off the front of `text`, which the caller sees shortened. Without a newline
// the whole rest is the line and `text` becomes empty.
std::string_view take_line(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

Call parse_call(std::string_view text) {
  Call call;
  call.action = take_line(text);
  while (!text.empty() && text.front() == '@') {
    std::string_view line = take_line(text).substr(1);
    size_t colon = line.find(':');
    std::string name(line.substr(0, colon));
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // Headers is a multimap that ignores case, so emplace alone would leave the default beside the
    // new value. With the erase, "@host: x" replaces "Host", and of two lines with the same name
    // the last one wins.
    call.headers.erase(name);
    call.headers.emplace(std::move(name), std::string(value));
  }
  call.body = text;
  return call;
}

// Empty input still gives one call, with an empty action. After the sixteenth call the rest of the
// input is dropped.
std::vector<std::string_view> split_calls(std::string_view input) {
  std::vector<std::string_view> calls;
  while (calls.size() < kMaxCalls) {
    size_t end = input.find(kCallSeparator);
    calls.push_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kCallSeparator.size());
  }
  return calls;
}

// Only one digit is read: with ids {"a", "b"}, "$12" becomes "b2", while "$5" has no id yet and
// stays as written. Inserted ids are not scanned again.
std::string with_ids(const std::string& body, const std::vector<std::string>& ids) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '$' && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '9') {
      size_t index = static_cast<size_t>(body[i + 1] - '0');
      if (index < ids.size()) {
        out += ids[index];
        ++i;
        continue;
      }
    }
    out += body[i];
  }
  return out;
}

void collect_ids(const json& value, std::vector<std::string>& ids, int depth = 0) {
  if (depth > 8 || ids.size() >= kMaxIds) return;
  if (value.is_array()) {
    for (const json& item : value) collect_ids(item, ids, depth + 1);
    return;
  }
  if (!value.is_object()) return;
  // The json library keeps object keys sorted, so ids are met in key order:
  // {"b":{"id":"x"},"a":{"id":"y"}} gives "y" before "x".
  for (const auto& [key, item] : value.items()) {
    bool id = key == "id" && item.is_string() && !item.get<std::string>().empty();
    if (!id) {
      collect_ids(item, ids, depth + 1);
      continue;
    }
    const std::string& text = item.get_ref<const std::string&>();
    // The limit is tested again because nested values may have filled the list since entry.
    // Skipping known ids keeps the numbers steady when a later call returns the same record.
    if (ids.size() < kMaxIds && std::find(ids.begin(), ids.end(), text) == ids.end()) ids.push_back(text);
  }
}

// Calls a fuzz run must not make: "ai.chat", "ai.testConnection" and
// "ai.listModels" ask the writer's AI service over the network, and a new
// "dataDir" would create folders wherever the input says.
bool out_of_bounds(const std::string& action, const std::string& body) {
  if (action == "ai.chat" || action == "ai.testConnection" || action == "ai.listModels") return true;
  if (action != "settings.update") return false;
  // Parsing without exceptions turns a broken body into a value that is no object, so such a body
  // still reaches the server.
  json fields = json::parse(body, nullptr, false);
  return fields.is_object() && fields.contains("dataDir");
}

std::string read_reply(httplib::Response& response) {
  if (!response.content_provider_ || response.is_chunked_content_provider_) return response.body;
  std::string out;
  httplib::DataSink sink;
  sink.write = [&out](const char* data, size_t length) {
    out.append(data, length);
    return true;
  };
  sink.done = [] {};
  sink.is_writable = [] { return true; };
  // With no socket there is no httplib write loop to pull the body, so the provider is asked once
  // for the full length and the sink gathers what it writes.
  response.content_provider_(0, response.content_length_, sink);
  return out;
}

// What is wrong with a reply, or nothing. Every call is answered with a JSON
// envelope (HTTP 200) or a protocol error (HTTP 4xx with "error"); a failure
// the server did not foresee ("INTERNAL", "STORAGE_ERROR") is a fault too.
std::optional<std::string> fault_in(const Call& call, const httplib::Response& response, const std::string& body) {
  std::string content_type = response.get_header_value("Content-Type");
  // Tested before the JSON checks, which a successful export in a file format would fail.
  if (response.status == 200 && call.action == "documents.export" && is_export_content_type(content_type)) {
    if (!response.has_header("Content-Disposition")) return "export without Content-Disposition";
    return std::nullopt;
  }
  if (response.status != 200 && response.status != 400 && response.status != 403) {
    return "unexpected status " + std::to_string(response.status);
  }
  // A prefix test, so a charset after the type is accepted.
  if (content_type.rfind("application/json", 0) != 0) return "reply is not JSON but " + content_type;
  json reply = json::parse(body, nullptr, false);
  if (!reply.is_object()) return "reply is not a JSON object";
  if (response.status != 200) {
    if (!reply.contains("error") || !reply["error"].is_string()) return "protocol error without an error text";
    return std::nullopt;
  }
  if (!reply.contains("success") || !reply["success"].is_boolean()) return "envelope without success";
  if (reply["success"].get<bool>()) {
    if (!reply.contains("data")) return "success without data";
    return std::nullopt;
  }
  if (!reply.contains("error") || !reply["error"].is_string()) return "failure without an error text";
  if (!reply.contains("errCode") || !reply["errCode"].is_string()) return "failure without an errCode";
  std::string code = reply["errCode"];
  if (code == "INTERNAL" || code == "STORAGE_ERROR") return "unforeseen failure " + code;
  return std::nullopt;
}

// A saved version must come back exactly as it was sent: nothing the writer
// wrote may be lost or changed on the way into the database.
std::optional<std::string> lost_text(const std::string& action, const std::string& request_body, const json& reply) {
  if (action != "paragraphDrafts.create" && action != "attachmentDrafts.create") return std::nullopt;
  if (!reply.value("success", false)) return std::nullopt;
  // `request_body` already has its ids filled in, so the comparison is with the text the server
  // received, not with the raw input.
  json sent = json::parse(request_body, nullptr, false);
  json saved = reply.value("data", json());
  if (saved.is_object() && saved.contains("content") && saved["content"] == sent["content"]) return std::nullopt;
  return "saved content came back changed";
}

}  // namespace

struct ApiCallReplay::Parts {
  explicit Parts(const std::filesystem::path& root)
      : settings(root / "config", root / "data", std::make_unique<NoKeyring>()),
        data(root / "data"),
        ai(data, settings),
        server(data, settings, ai, root / "web"),
        route(kApiRoute) {}

  // Members are built in this order whatever the initializer list says. The gateway is given the
  // settings and data, and the server all three, so these must come first; they are also destroyed
  // last.
  SettingsStore settings;
  DataService data;
  AiGateway ai;
  ApiServer server;
  std::regex route;
};

ApiCallReplay::ApiCallReplay(const std::filesystem::path& root) : parts_(std::make_unique<Parts>(root)) {
  parts_->settings.load();
  parts_->data.open();
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares it.
ApiCallReplay::~ApiCallReplay() = default;

std::vector<std::string> ApiCallReplay::run(std::string_view input) {
  std::vector<std::string> faults;
  std::vector<std::string> ids;
  for (std::string_view text : split_calls(input)) {
    Call call = parse_call(text);
    httplib::Request request;
    request.method = "POST";
    request.path = "/api/" + call.action;
    request.version = "HTTP/1.1";
    request.headers = call.headers;
    request.body = with_ids(call.body, ids);
    if (out_of_bounds(call.action, request.body)) continue;
    // cpp-httplib answers a path off the route with its own 404.
    if (!std::regex_match(request.path, request.matches, parts_->route)) continue;

    httplib::Response response;
    parts_->server.answer_api_post(request, response);
    std::string body = read_reply(response);
    if (auto fault = fault_in(call, response, body)) {
      faults.push_back(call.action + ": " + *fault + " (HTTP " + std::to_string(response.status) + ") " +
                       body.substr(0, 400));
      // A faulty reply gives no ids, but the calls after it still run.
      continue;
    }
    json reply = json::parse(body, nullptr, false);
    if (!reply.is_object()) continue;  // an exported file
    if (auto fault = lost_text(call.action, request.body, reply)) faults.push_back(call.action + ": " + *fault);
    if (reply.value("success", false)) collect_ids(reply["data"], ids);
  }
  // Reached after the last call even when faults were found, since a fault only moves the loop on.
  parts_->data.transact([](Store& s) {
    for (const json& document : list_documents(s)) delete_document(s, document.at("id").get<std::string>());
  });
  return faults;
}

}  // namespace lectorin
