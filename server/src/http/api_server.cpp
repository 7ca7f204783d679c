#include "http/api_server.h"

#include <sys/socket.h>

#include <iostream>
#include <thread>

#include "api/actions.h"
#include "errors/api_error.h"
#include "export/export_formats.h"
#include "http/plain_body.h"
#include "http/request_guard.h"
#include "http/worker_pool.h"
#include "resources/document_text.h"

namespace lectorin {
namespace {

using nlohmann::json;

// A thread per open connection (see WorkerPool); the limit only guards
// against a runaway client.
constexpr size_t kMaxWorkerThreads = 256;

Language language_of(const httplib::Request& request) {
  return pick_language(request.get_header_value("X-Language"), request.get_header_value("Accept-Language"));
}

void reply_json(httplib::Response& response, int status, const json& body) {
  response.status = status;
  set_plain_body(response, body.dump(-1, ' ', false, json::error_handler_t::replace),
                 "application/json; charset=utf-8");
}

void reply_protocol_error(httplib::Response& response, int status, const std::string& key, Language language) {
  reply_json(response, status, json{{"error", message_text(key, {}, language)}});
}

json failure(const std::string& code, const std::string& key, const std::vector<std::string>& args, Language language) {
  return json{{"success", false}, {"error", message_text(key, args, language)}, {"errCode", code}};
}

// The one place where every failure of an action becomes an envelope.
json failure_envelope(std::exception_ptr thrown, Language language) {
  try {
    std::rethrow_exception(thrown);
  } catch (const ApiError& error) {
    return failure(error.code(), error.key(), error.args(), language);
  } catch (const StorageError& error) {
    if (error.code() == SQLITE_FULL) return failure(err::kDiskFull, "storage.diskFull", {}, language);
    if (error.code() == SQLITE_READONLY) return failure(err::kReadOnly, "storage.readOnly", {}, language);
    std::cerr << "[api] storage error: " << error.what() << std::endl;
    return failure(err::kStorage, "storage.failed", {error.what()}, language);
  } catch (const std::exception& error) {
    std::cerr << "[api] internal error: " << error.what() << std::endl;
    return failure(err::kInternal, "request.server", {}, language);
  }
}

std::string percent_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string download_disposition(const std::string& title, const std::string& extension) {
  std::string fallback;
  for (unsigned char c : title) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == ' ' || c == '.') fallback += static_cast<char>(c);
  }
  if (fallback.size() != title.size() || fallback.empty()) fallback = "document";
  return "attachment; filename=\"" + fallback + extension + "\"; filename*=UTF-8''" + percent_encode(title + extension);
}

ApiServer::ApiServer(DataService& data, SettingsStore& settings, AiGateway& ai, std::filesystem::path web_root)
    : data_(data), settings_(settings), ai_(ai), static_files_(std::move(web_root)) {
  server_.new_task_queue = [] { return new WorkerPool(kMaxWorkerThreads); };
  // Without TCP_NODELAY, keep-alive POSTs wait on delayed ACKs (~40 ms each).
  server_.set_tcp_nodelay(true);
  // SO_REUSEADDR rather than the library's SO_REUSEPORT: a restart may take
  // the port over from the last run's closing connections, but a second
  // server can never share the port with a running one (and its database).
  server_.set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening_socket_ = sock;
  });
  server_.set_keep_alive_max_count(10000);
  server_.set_payload_max_length(kMaxBodyBytes);
  install_routes();
}

int ApiServer::bind(const std::string& host, int port) {
  int bound = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return bound;
  port_ = bound;
  // cpp-httplib listens with a queue of 5 connections (the library Debian
  // ships is compiled, so its CPPHTTPLIB_LISTEN_BACKLOG cannot be raised).
  // Sixty pages connecting at once overflowed it, and every dropped connection
  // waited for the client's retransmissions (1 s, 3 s, 7 s, …): calls stayed
  // unanswered for over 10 s while the server was idle. Linux takes a second
  // listen() on a listening socket as its new queue length, capped by
  // net.core.somaxconn.
  ::listen(listening_socket_, SOMAXCONN);
  return bound;
}

bool ApiServer::listen() {
  listening_ = true;
  bool served = server_.listen_after_bind();
  listening_ = false;
  return served;
}

void ApiServer::stop() {
  while (listening_ && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_.stop();
}

void ApiServer::install_routes() {
  server_.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) { return guard(request, response); });
  server_.Post(kApiRoute, [this](const httplib::Request& request, httplib::Response& response) {
    handle_action(request, response);
  });
  server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    static_files_.serve(request, response);
  });
  httplib::Server::HandlerWithResponse on_error = [](const httplib::Request& request, httplib::Response& response) {
    bool has_body = !response.body.empty() || response.content_provider_;
    if (has_body) return httplib::Server::HandlerResponse::Unhandled;
    Language language = language_of(request);
    const char* key = response.status == 413   ? "request.tooLarge"
                      : response.status == 404 ? "request.notFound"
                      : response.status == 403 ? "request.forbidden"
                      : response.status == 400 ? "request.malformedJson"
                                               : "request.server";
    reply_protocol_error(response, response.status, key, language);
    return httplib::Server::HandlerResponse::Handled;
  };
  server_.set_error_handler(on_error);
}

httplib::Server::HandlerResponse ApiServer::guard(const httplib::Request& request, httplib::Response& response) {
  Language language = language_of(request);
  bool api = request.path.rfind("/api/", 0) == 0;
  bool allowed = host_allowed(request.get_header_value("Host"), port_) &&
                 (!api || origin_allowed(request.get_header_value("Origin"), request.has_header("Origin"), port_));
  if (!allowed) {
    reply_protocol_error(response, 403, "request.forbidden", language);
    return httplib::Server::HandlerResponse::Handled;
  }
  if (api && request.method == "POST" && !is_json_content_type(request.get_header_value("Content-Type"))) {
    reply_protocol_error(response, 403, "request.contentType", language);
    return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

void ApiServer::answer_api_post(const httplib::Request& request, httplib::Response& response) {
  if (guard(request, response) == httplib::Server::HandlerResponse::Handled) return;
  handle_action(request, response);
}

void ApiServer::handle_action(const httplib::Request& request, httplib::Response& response) {
  Language language = language_of(request);
  std::string action = request.matches[1];
  if (json_nesting_depth(request.body) > kMaxJsonDepth) {
    return reply_protocol_error(response, 400, "request.tooDeep", language);
  }
  json body = request.body.empty() ? json::object() : json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return reply_protocol_error(response, 400, "request.malformedJson", language);
  if (!body.is_object()) return reply_protocol_error(response, 400, "request.notObject", language);

  if (action == "documents.export") return handle_export(body, language, response);
  if (action == "ai.chat") return handle_chat(body, language, response);
  const auto& table = action_table();
  auto handler = table.find(action);
  if (handler == table.end()) {
    return reply_json(response, 200, failure(err::kUnknownAction, "action.unknown", {action}, language));
  }
  ActionContext context{data_, settings_, ai_, language};
  try {
    json data = handler->second(context, Fields(body));
    reply_json(response, 200, json{{"success", true}, {"data", data}});
  } catch (...) {
    reply_json(response, 200, failure_envelope(std::current_exception(), language));
  }
}

void ApiServer::handle_export(const json& body, Language language, httplib::Response& response) {
  try {
    Fields fields(body);
    std::string doc_id = fields.id("docId");
    const ExportFormat& format = export_format(fields.optional_text("format").value_or(kDefaultExportFormat));
    bool with_attachments = fields.optional_boolean("includeAttachments").value_or(false);
    std::string names = language == Language::English ? "en" : "zh";
    // The whole work, read apart so saves go on meanwhile; the file is written
    // after, without the database.
    ExportedDocument document =
        data_.read([&](Store& s) { return read_for_export(s, doc_id, with_attachments, names); });
    if (document.title.empty()) document.title = message_text("export.untitled", {}, language);
    document.author = settings_.current().author_name;
    document.untitled_section = message_text("export.untitledChapter", {}, language);
    std::string file = format.write(document);
    response.status = 200;
    response.set_header("Content-Disposition", download_disposition(document.title, format.extension));
    response.set_header("X-Content-Type-Options", "nosniff");
    set_plain_body(response, std::move(file), format.content_type);
  } catch (...) {
    reply_json(response, 200, failure_envelope(std::current_exception(), language));
  }
}

}  // namespace lectorin

namespace lectorin {
namespace {

constexpr auto kKeepAliveInterval = std::chrono::seconds(15);

std::string event_line(const json& data) {
  return "data: " + data.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n";
}

}  // namespace

void ApiServer::handle_chat(const json& body, Language language, httplib::Response& response) {
  std::shared_ptr<ChatStream> stream;
  try {
    stream = ai_.start(body);
  } catch (...) {
    return reply_json(response, 200, failure_envelope(std::current_exception(), language));
  }
  // Until the first piece arrives the reply can still be a plain envelope,
  // which the page shows as a clear error.
  if (!stream->wait_first_piece()) {
    auto failure = stream->failure();
    if (failure)
      return reply_json(response, 200, lectorin::failure(failure->code, failure->key, failure->args, language));
  }
  response.status = 200;
  response.set_header("Cache-Control", "no-cache");
  response.set_header("X-Accel-Buffering", "no");
  // Exactly "text/event-stream": cpp-httplib compresses any other text type
  // for clients that accept it, and its compressor holds the whole stream back.
  response.set_chunked_content_provider("text/event-stream", [stream, language](size_t, httplib::DataSink& sink) {
    bool ended = false;
    while (!ended) {
      std::vector<StreamEvent> events = stream->take(kKeepAliveInterval);
      std::string lines = events.empty() ? ": keep-alive\n\n" : "";  // while the model thinks silently
      for (const StreamEvent& event : events) {
        if (event.kind == StreamEvent::Kind::End) {
          ended = true;
          break;
        }
        const char* member = event.kind == StreamEvent::Kind::Thinking ? "thinking" : "content";
        lines += event_line(json{{member, event.text}});
      }
      // A page that went away stops the upstream call; what arrived is kept.
      if (!lines.empty() && !sink.write(lines.data(), lines.size())) {
        stream->abort_upstream();
        return false;
      }
    }
    std::string last;
    if (auto failure = stream->failure()) {
      last = event_line(json{{"error", message_text(failure->key, failure->args, language)}});
    } else {
      last = "data: [DONE]\n\n";
    }
    sink.write(last.data(), last.size());
    sink.done();
    return true;
  });
}

}  // namespace lectorin
