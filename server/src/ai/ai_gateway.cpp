#include "ai/ai_gateway.h"

#include <thread>

#include "ai/delta_reader.h"
#include "ai/event_stream_parser.h"
#include "ai/prompts.h"
#include "ai/review_context.h"
#include "ai/revision_check.h"
#include "ai/upstream_request.h"
#include "api/fields.h"
#include "errors/api_error.h"
#include "resources/turns.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

using nlohmann::json;

constexpr const char* kReviewTypes[] = {"fulltext", "attachment", "chapter", "paragraph", "casual"};

std::string focus_text(const json& body) {
  if (!body.contains("reviewFocus") || body["reviewFocus"].is_null()) return "";
  const json& focus = body["reviewFocus"];
  return focus.is_string() ? focus.get<std::string>() : focus.dump();
}

// Ends a turn's claim when start() leaves early; the call's thread ends it
// otherwise.
struct ClaimRelease {
  StreamRegistry& registry;
  std::string turn_id;
  bool handed_over = false;
  ClaimRelease(StreamRegistry& r, std::string id) : registry(r), turn_id(std::move(id)) {}
  ClaimRelease(const ClaimRelease&) = delete;
  ClaimRelease& operator=(const ClaimRelease&) = delete;
  ~ClaimRelease() {
    if (!handed_over) registry.release(turn_id);
  }
};

// Everything one upstream call needs, gathered before the thread starts.
struct ChatJob {
  std::string turn_id;
  UpstreamRequest request;
  std::string host;
  AbortFlag abort;
  // The writer chose not to see the model's thinking: it is neither sent to
  // the page nor kept.
  bool keep_thinking;
};

// Runs on the call's own thread: reads the upstream stream, forwards the
// pieces, and when it ends for any reason stores what arrived as an answer
// before the page is told the stream is over.
void run_chat(ChatJob job, std::shared_ptr<ChatStream> stream, DataService& data, StreamRegistry& registry) {
  Answer answer;
  DeltaReader reader;
  std::string stream_error;
  auto forward = [&](Piece piece) {
    if (!job.keep_thinking) piece.thinking.clear();
    answer.thinking += piece.thinking;
    answer.content += piece.content;
    stream->push(StreamEvent::Kind::Thinking, piece.thinking);
    stream->push(StreamEvent::Kind::Content, piece.content);
  };
  EventStreamParser parser([&](const std::string& data_text) {
    if (reader.done() || !stream_error.empty()) return;
    forward(reader.read(data_text, stream_error));
    if (reader.done() || !stream_error.empty()) job.abort->store(true);
  });
  bool stopped_by_us = false;
  UpstreamOutcome outcome = perform_upstream(
      job.request, [&](std::string_view chunk) { parser.feed(chunk); }, job.abort);
  parser.finish();
  forward(reader.finish());
  stopped_by_us = reader.done() || !stream_error.empty();

  // Stopped by the writer or by the page going away, not by the stream's end.
  answer.stopped = job.abort->load() && !stopped_by_us;
  std::optional<AiFailure> failure;
  if (!stream_error.empty()) {
    failure = AiFailure{err::kAiUpstreamError, "ai.streamError", {scrub_secret(stream_error, job.request.api_key)}};
  } else if (!stopped_by_us) {
    failure = classify_outcome(outcome, job.host, job.request.api_key);
  }
  // A finished answer without a word would show as nothing at all.
  if (!failure && !answer.stopped && answer.content.empty()) {
    failure = AiFailure{err::kAiEmptyAnswer, "ai.emptyAnswer", {}};
  }
  if (!answer.content.empty() || !answer.thinking.empty()) {
    try {
      data.transact([&](Store& s) { add_answer(s, job.turn_id, answer); });
    } catch (const std::exception& error) {
      if (!failure) failure = AiFailure{err::kAiSaveFailed, "ai.saveFailed", {error.what()}};
    }
  }
  registry.release(job.turn_id);
  stream->finish(failure);
}

}  // namespace

std::string service_host(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string usable_chat_url(const Settings& settings) {
  std::string url = chat_completions_url(settings.api_base_url);
  if (url.empty()) throw ApiError(err::kAiBadBaseUrl, "ai.badBaseUrl", {settings.api_base_url});
  if (settings.model.empty()) throw ApiError(err::kAiNoModel, "ai.noModel");
  if (settings.api_key.empty() && !is_local_service(url)) throw ApiError(err::kAiNoApiKey, "ai.noApiKey");
  return url;
}

std::string usable_models_url(const Settings& settings) {
  std::string url = models_url(settings.api_base_url);
  if (url.empty()) throw ApiError(err::kAiBadBaseUrl, "ai.badBaseUrl", {settings.api_base_url});
  if (settings.api_key.empty() && !is_local_service(url)) throw ApiError(err::kAiNoApiKey, "ai.noApiKey");
  return url;
}

json checked_messages(const json& messages, size_t budget) {
  if (!messages.is_array() || messages.empty()) throw ApiError(err::kBadRequest, "ai.badMessages");
  json kept = json::array();
  size_t total = 0;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    const json& message = *it;
    if (!message.is_object() || !message.value("content", json()).is_string() ||
        (message.value("role", "") != "user" && message.value("role", "") != "assistant")) {
      throw ApiError(err::kBadRequest, "ai.badMessages");
    }
    total += utf8_count(message["content"].get_ref<const std::string&>());
    if (total > budget && !kept.empty()) break;
    kept.insert(kept.begin(), json{{"role", message["role"]}, {"content", message["content"]}});
  }
  return kept;
}

std::shared_ptr<ChatStream> AiGateway::start(const json& body) {
  Fields fields(body);
  std::string doc_id = fields.id("docId");
  std::string conv_id = fields.id("convId");
  std::string turn_id = fields.id("turnId");
  std::string review_type = fields.optional_text("reviewType").value_or("casual");
  bool known_type =
      std::any_of(std::begin(kReviewTypes), std::end(kReviewTypes), [&](const char* t) { return review_type == t; });
  if (!known_type) throw ApiError(err::kBadRequest, "field.badValue", {"reviewType", review_type});
  if (!fields.has("messages")) throw missing_field("messages");

  // Claimed before anything slow (a full-text review's context), so that a
  // stop sent meanwhile is honoured.
  AbortFlag abort = registry_.claim(turn_id);
  if (!abort) throw ApiError(err::kAiBusy, "ai.busy");
  ClaimRelease claim{registry_, turn_id};

  Settings settings = settings_.current();
  size_t budget = settings_.context_budget();
  json messages = checked_messages(fields.raw("messages"), budget);
  // Built from the whole work for a full-text review: read apart, so saves go on meanwhile.
  std::string context = data_.read([&](Store& s) {
    if (turn_conversation(s, doc_id, turn_id) != conv_id) throw wrong_document("turn", turn_id);
    // A revision check's question is the stored versions and review, not
    // the short request the page shows for it.
    if (is_revision_check(s, turn_id)) {
      RevisionMaterial m = revision_material(s, doc_id, conv_id);
      size_t part = budget / 4;
      messages.back() = json{{"role", "user"},
                             {"content", revision_check_question(shorten_text(m.reviewed, part, false),
                                                                 shorten_text(m.current, part, false),
                                                                 shorten_text(m.review, part, false))}};
    }
    return conversation_context(s, doc_id, conv_id, budget).text();
  });

  std::string url = usable_chat_url(settings);

  messages.insert(
      messages.begin(),
      json{{"role", "system"}, {"content", system_message(settings.style, review_type, context, focus_text(body))}});
  json upstream_body = {{"model", settings.model}, {"stream", true}, {"messages", messages}};

  auto stream = std::make_shared<ChatStream>(abort);
  if (abort->load()) {
    stream->finish(std::nullopt);  // stopped before a byte was asked for: nothing to keep
    return stream;
  }
  ChatJob job{turn_id, {url, settings.api_key, upstream_body.dump()}, service_host(url), abort, settings.show_thinking};
  claim.handed_over = true;  // the thread releases it once the answer is stored
  std::thread(run_chat, std::move(job), stream, std::ref(data_), std::ref(registry_)).detach();
  return stream;
}

ReviewContext AiGateway::context(const std::string& doc_id, const std::string& conv_id) {
  size_t budget = settings_.context_budget();
  return data_.read([&](Store& s) { return conversation_context(s, doc_id, conv_id, budget); });
}

}  // namespace lectorin
