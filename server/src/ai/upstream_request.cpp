/*
 * Sends one request to the AI service through libcurl and works out the addresses and the proxy
 * that belong to it. During a transfer the callbacks share a `Transfer`: the header callback
 * records the status, the write callback uses it to pass data on or keep it as an error body, and
 * the abort flag is read both when data arrives and while nothing does. The proxy helpers follow
 * libcurl's own reading of the environment so that a failure can name the proxy. The address
 * helpers clean what was typed before a path is added.
 */
#include "ai/upstream_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace lectorin {
namespace {

constexpr long kConnectTimeoutSeconds = 20;
constexpr long kSilenceLimitSeconds = 120;  // an answer that stays silent this long fails
// Bytes of a failed answer that are kept; the rest is read and dropped.
constexpr size_t kErrorBodyCap = 8192;

// Both pointers are borrowed. That holds because `perform_upstream` returns only after the
// transfer has ended.
struct Transfer {
  const std::function<void(std::string_view)>* on_chunk;
  std::atomic<bool>* abort;
  long status = 0;
  std::string error_body;
};

long status_of(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Headers arrive before the body, so the status is known by now. Only a 2xx body reaches the
  // caller; an error page must not be taken for part of an answer.
  if (transfer->status >= 200 && transfer->status < 300) {
    (*transfer->on_chunk)(std::string_view(data, bytes));
  } else if (transfer->error_body.size() < kErrorBodyCap) {
    transfer->error_body.append(data, std::min(bytes, kErrorBodyCap - transfer->error_body.size()));
  }
  // Returning another count than was offered makes libcurl end the transfer, which is how a stop
  // takes effect while data flows.
  return transfer->abort->load() ? 0 : bytes;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Each status line (there may be several, after a proxy CONNECT or a 100)
  // replaces the previous status.
  if (line.rfind("HTTP/", 0) == 0) {
    // In "HTTP/1.1 200 OK" the number after the first space is the status.
    size_t space = line.find(' ');
    if (space != std::string_view::npos) transfer->status = std::strtol(line.data() + space + 1, nullptr, 10);
  }
  // The full size must be returned for every header line, or libcurl treats it as an error.
  return size * count;
}

// Called also while the service is silent, so a stop does not have to wait for the next chunk. A
// result other than zero ends the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

// libcurl needs one global initialisation before any thread uses it.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the easy handle and the header list.
struct CurlHandles {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandles() {
    // Both calls accept null, so this also works when the handle could not be made or no header
    // was added.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
};

std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The host of an http(s) address, lower-cased, with the brackets of an IPv6
// literal; empty for other addresses.
std::string host_of(const std::string& url) {
  std::string lower = ascii_lower(url);
  for (const char* scheme : {"http://", "https://"}) {
    if (lower.rfind(scheme, 0) != 0) continue;
    std::string rest = lower.substr(std::string(scheme).size());
    // The path goes first, so that an "@" or ":" in it is not taken for a user name or a port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    rest = rest.substr(rest.find('@') == std::string::npos ? 0 : rest.find('@') + 1);
    // An IPv6 literal has colons of its own, so it is cut at the bracket: "[::1]:8080" gives
    // "[::1]".
    if (rest.rfind('[', 0) == 0) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
  }
  return "";
}

// 127.0.0.0/8 written as a dotted IPv4 literal.
bool is_loopback_ipv4(const std::string& host) {
  int parts = 0;
  size_t start = 0;
  for (;;) {
    size_t end = host.find('.', start);
    std::string part = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    if (std::stoi(part) > 255 || (parts == 0 && part != "127")) return false;
    ++parts;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts == 4;
}

// The first name with a non-empty value wins, so the order of the names is their priority; a
// variable set to nothing counts as unset.
const char* environment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// NO_PROXY as libcurl reads it: "*", or names separated by commas or spaces,
// each matching itself and every name under it.
bool exempt_from_proxy(const std::string& host) {
  const char* list = environment({"no_proxy", "NO_PROXY"});
  if (!list) return false;
  std::string names = ascii_lower(list);
  std::replace(names.begin(), names.end(), ',', ' ');
  size_t start = 0;
  while ((start = names.find_first_not_of(' ', start)) != std::string::npos) {
    size_t end = names.find(' ', start);
    std::string name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // After the last name this is `npos`, and the next search then ends the loop.
    start = end;
    if (name == "*") return true;
    if (name.front() == '.') name.erase(0, 1);
    // The dot in front keeps whole labels together: "corp" covers "api.corp" but not "mycorp".
    if (host == name || (host.size() > name.size() && host.ends_with("." + name))) return true;
  }
  return false;
}

// Only the host and port: a proxy address may carry a user and password.
std::string without_credentials(std::string proxy) {
  size_t scheme = proxy.find("://");
  if (scheme != std::string::npos) proxy.erase(0, scheme + 3);
  size_t at = proxy.rfind('@');
  if (at != std::string::npos) proxy.erase(0, at + 1);
  return proxy.substr(0, proxy.find('/'));
}

}  // namespace

// The result is for messages only and is empty when the request goes out directly. It has to agree
// with what `perform_upstream` lets libcurl do.
std::string proxy_for(const std::string& url) {
  std::string host = host_of(url);
  if (host.empty() || is_local_service(url) || exempt_from_proxy(host)) return "";
  bool https = ascii_lower(url).rfind("https://", 0) == 0;
  // libcurl reads http_proxy only in lower case (HTTP_PROXY can be set by a CGI request).
  const char* proxy = https ? environment({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                            : environment({"http_proxy", "all_proxy", "ALL_PROXY"});
  return proxy ? without_credentials(proxy) : "";
}

UpstreamOutcome perform_upstream(const UpstreamRequest& request, const std::function<void(std::string_view)>& on_chunk,
                                 const std::shared_ptr<std::atomic<bool>>& abort) {
  init_curl_once();
  UpstreamOutcome outcome;
  CurlHandles handles;
  if (!handles.curl) {
    outcome.curl_error = "cannot start a network request";
    return outcome;
  }
  Transfer transfer{&on_chunk, abort.get(), 0, {}};
  // An empty body means a GET that expects JSON; otherwise the body is posted as JSON and an event
  // stream is asked for.
  bool get = request.body.empty();
  if (!get) handles.headers = curl_slist_append(handles.headers, "Content-Type: application/json");
  handles.headers = curl_slist_append(handles.headers, get ? "Accept: application/json" : "Accept: text/event-stream");
  std::string authorization = "Authorization: Bearer " + request.api_key;
  // A service without a key gets no Authorization header at all. libcurl copies the string into
  // the list.
  if (!request.api_key.empty()) handles.headers = curl_slist_append(handles.headers, authorization.c_str());

  CURL* curl = handles.curl;
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handles.headers);
  if (!get) {
    // libcurl does not copy the body, so `request` must live until the transfer ends. Setting it
    // also turns the request into a POST.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  // Without a limit an answer may stream for as long as it likes, and only the limits on
  // connecting and on silence below apply.
  if (request.time_limit_seconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.time_limit_seconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // Progress reports are off by default, and without this `on_progress` would not be called.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  // Keeps libcurl from using signals for its timeouts, which does not go well with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // Together with the next option: less than one byte a second over the whole silence limit fails
  // as a timeout.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kSilenceLimitSeconds);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
  // Proxies come from http_proxy / https_proxy / HTTPS_PROXY / ALL_PROXY /
  // NO_PROXY, which libcurl reads by itself; a service on this machine is
  // asked directly whatever they say, since a proxy elsewhere cannot reach it.
  if (is_local_service(request.url)) curl_easy_setopt(curl, CURLOPT_PROXY, "");
  outcome.proxy = proxy_for(request.url);

  CURLcode code = curl_easy_perform(curl);
  // The status seen in the headers comes first, since it also covers a proxy's reply to CONNECT;
  // libcurl's own value is the fallback.
  outcome.status = transfer.status ? transfer.status : status_of(curl);
  outcome.error_body = std::move(transfer.error_body);
  outcome.aborted = abort->load();
  // A stop makes libcurl report an error too. It is left out, so that a stopped answer does not
  // look like a broken one.
  if (code != CURLE_OK && !outcome.aborted) outcome.curl_error = curl_easy_strerror(code);
  return outcome;
}

// Goes by the written host alone and looks nothing up, so another name that resolves to this
// machine is not recognised.
bool is_local_service(const std::string& base_url) {
  std::string host = host_of(base_url);
  return host == "localhost" || host == "[::1]" || is_loopback_ipv4(host);
}

namespace {

// The base as typed, without spaces around it or slashes at its end; empty
// when it is not an http(s) address.
std::string clean_base(const std::string& base_url) {
  // Spaces and slashes are taken off the end in any mix, so "/v1/ /" at the end becomes "/v1".
  std::string base = base_url;
  while (!base.empty() && (base.back() == ' ' || base.back() == '/')) base.pop_back();
  size_t start = base.find_first_not_of(' ');
  base = start == std::string::npos ? std::string() : base.substr(start);
  std::string lower = ascii_lower(base);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return "";
  return base;
}

constexpr std::string_view kChatPath = "/chat/completions";

// Ignores case, so an address typed in capitals does not get the path twice.
bool names_chat_address(const std::string& base) {
  return base.size() >= kChatPath.size() && ascii_lower(base.substr(base.size() - kChatPath.size())) == kChatPath;
}

}  // namespace

// A base ending in "/v1/" comes back ending in "/v1/chat/completions", and one that already has
// the path is returned cleaned but otherwise unchanged. An unusable base gives an empty string.
std::string chat_completions_url(const std::string& base_url) {
  std::string base = clean_base(base_url);
  if (base.empty() || names_chat_address(base)) return base;
  return base + std::string(kChatPath);
}

std::string models_url(const std::string& base_url) {
  std::string base = clean_base(base_url);
  if (base.empty()) return "";
  // Takes the chat path off again, so "/v1/chat/completions" leads to "/v1/models".
  if (names_chat_address(base)) base.resize(base.size() - kChatPath.size());
  return base + "/models";
}

}  // namespace lectorin
