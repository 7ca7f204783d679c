// What keeps other web pages and hostile requests away from the writer's data.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "server_process.h"

namespace lectorin {
namespace {

using nlohmann::json;

// Works on its own copy. The lambda takes unsigned char because std::tolower is undefined for the
// negative values a plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Header names are case-insensitive, so they are lowered before the comparison; rfind with
// position 0 matches only at the start of the name. A failed ASSERT_TRUE leaves this helper, not
// the calling test.
void expect_no_cors_headers(const httplib::Result& reply) {
  ASSERT_TRUE(reply);
  for (const auto& [name, value] : reply->headers) {
    EXPECT_NE(lower(name).rfind("access-control-", 0), 0u) << name << ": " << value;
  }
}

void expect_json_error(const httplib::Result& reply, int status) {
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, status);
  // With exceptions turned off, a body that is not JSON parses to a discarded value. is_object()
  // is then false and the && stops before indexing, so the test fails with the body printed
  // instead of throwing.
  json body = json::parse(reply->body, nullptr, false);
  EXPECT_TRUE(body.is_object() && body["error"].is_string() && !body["error"].empty()) << reply->body;
}

class GuardTest : public ::testing::Test {
 protected:
  std::string port() const { return std::to_string(server_.port()); }
  // The neighbouring port number. 65535 turns into 1, because 65536 is not a valid port.
  std::string other_port() const { return std::to_string(server_.port() == 65535 ? 1 : server_.port() + 1); }
  // Returns the raw result, so the same call serves the tests that expect a refusal and those that
  // expect success.
  httplib::Result create_document(const httplib::Headers& headers, const std::string& type = "application/json") {
    return server_.client().Post("/api/documents.create", headers, R"({"title":"t"})", type.c_str());
  }
  // Asks the server itself: a count of 0 after refused calls shows that none of them was carried
  // out behind its error reply.
  size_t document_count() { return server_.call("documents.list").size(); }

  // GoogleTest builds a new fixture object for each test, so each one starts its own server and
  // the counts of 0 do not depend on the order of the tests.
  ServerProcess server_;
};

TEST_F(GuardTest, OnlyOwnHostIsServed) {
  std::vector<std::string> foreign = {
      "evil.example",
      "evil.example:" + port(),
      "127.0.0.1",
      "127.0.0.1:" + other_port(),
      "localhost.evil.example:" + port(),
      "127.0.0.1:" + port() + ".evil.example",
      "[::1]:" + port(),
  };
  for (const std::string& host : foreign) {
    SCOPED_TRACE(host);
    httplib::Headers headers = {{"Host", host}};
    auto page = server_.client().Get("/", headers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    auto call = create_document(headers);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 403);
  }
  // HTTP/1.0 allows a request without Host. It is written by hand because the client library would
  // add the header. The first 12 characters are "HTTP/1.1 " and the three status digits.
  std::string no_host = raw_request(server_.port(), "GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(no_host.substr(0, 12), "HTTP/1.1 403") << no_host;
  EXPECT_EQ(document_count(), 0u);

  for (const std::string& host : {"127.0.0.1:" + port(), "localhost:" + port()}) {
    SCOPED_TRACE(host);
    auto page = server_.client().Get("/", {{"Host", host}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    auto call = create_document({{"Host", host}});
    ASSERT_TRUE(call);
    EXPECT_EQ(json::parse(call->body)["success"], true) << call->body;
  }
}

TEST_F(GuardTest, CallsFromForeignOriginsAreRefusedAndChangeNothing) {
  // An origin is scheme, host and port together, so the right address with https or a neighbouring
  // port is still foreign. Browsers send "null" for pages without an origin of their own, such as
  // sandboxed frames.
  std::vector<std::string> foreign = {
      "http://evil.example",
      "null",
      "http://127.0.0.1:" + other_port(),
      "https://127.0.0.1:" + port(),
      "http://localhost.evil.example:" + port(),
  };
  for (const std::string& origin : foreign) {
    SCOPED_TRACE(origin);
    expect_json_error(create_document({{"Origin", origin}}), 403);
    auto settings = server_.client().Post("/api/settings.update", {{"Origin", origin}}, R"({"style":"strict"})",
                                          "application/json");
    expect_json_error(settings, 403);
  }
  EXPECT_EQ(document_count(), 0u);
  // Had one of the refused updates still run, this would read "strict".
  EXPECT_EQ(server_.call("settings.get")["style"], "gentle");

  for (const std::string& origin : {"http://127.0.0.1:" + port(), "http://localhost:" + port()}) {
    SCOPED_TRACE(origin);
    auto reply = create_document({{"Origin", origin}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::parse(reply->body)["success"], true) << reply->body;
  }
}

// A cross-site form can send these types without asking first; only JSON may reach a call.
TEST_F(GuardTest, CallsMustBeSentAsJson) {
  // The last two types contain the accepted name without being it: "application/jsonx" would pass
  // a comparison of the beginning, "text/plain; application/json" a search anywhere in the value.
  for (const std::string type : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x",
                                 "application/jsonx", "text/plain; application/json"}) {
    SCOPED_TRACE(type);
    expect_json_error(create_document({}, type), 403);
  }
  EXPECT_EQ(document_count(), 0u);
  // Media types are case-insensitive and may carry parameters, so this spelling is still JSON.
  auto reply = create_document({}, "Application/JSON; charset=utf-8");
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(reply->body)["success"], true) << reply->body;
}

// Covers the page, an accepted call, a refused call and a preflight, since each may be answered by
// a different path in the server. Without an allowing header in the reply, a browser does not let
// another origin's script read it.
TEST_F(GuardTest, NoReplyCarriesCorsHeaders) {
  std::string own = "http://127.0.0.1:" + port();
  auto client = server_.client();
  expect_no_cors_headers(client.Get("/", {{"Origin", "http://evil.example"}}));
  expect_no_cors_headers(client.Post("/api/documents.list", {{"Origin", own}}, "{}", "application/json"));
  expect_no_cors_headers(
      client.Post("/api/documents.list", {{"Origin", "http://evil.example"}}, "{}", "application/json"));
  // This is the question a browser asks before it sends JSON across origins. Only the headers of
  // the answer are checked here, not its status.
  expect_no_cors_headers(client.Options("/api/documents.create", {{"Origin", "http://evil.example"},
                                                                  {"Access-Control-Request-Method", "POST"},
                                                                  {"Access-Control-Request-Headers", "content-type"}}));
}

TEST_F(GuardTest, BadBodiesAreRefusedBeforeAnyCall) {
  std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    std::string name, body;
  };
  // The last case is well-formed JSON with a title, so only its depth can get it refused: 100
  // arrays inside the outer object.
  std::vector<Case> cases = {
      {"malformed", R"({"title": )"},
      {"not an object", R"(["title"])"},
      {"a bare string", R"("title")"},
      {"nested 100 deep", R"({"title":"t","extra":)" + deep + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_json_error(server_.client().Post("/api/documents.create", c.body, "application/json"), 400);
  }
  EXPECT_EQ(document_count(), 0u);

  // Brackets inside a text are the writer's, not nesting.
  auto reply = server_.client().Post("/api/documents.create", R"({"title":")" + deep + R"("})", "application/json");
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(reply->body)["success"], true) << reply->body;
}

TEST_F(GuardTest, BodyOver32MiBIsRefused) {
  // The wrapper adds 12 bytes to the 33,554,432 of the title, so the body is just over the limit.
  std::string body = R"({"title":")" + std::string(32u * 1024 * 1024, 'x') + R"("})";
  expect_json_error(server_.client().Post("/api/documents.create", body, "application/json"), 413);
  EXPECT_EQ(document_count(), 0u);
}

// A readiness probe reads once and looks at the status line.
TEST_F(GuardTest, FirstReadOfTheEntryPageBeginsWithTheStatusLine) {
  int fd = connect_loopback(server_.port());
  std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port() + "\r\nConnection: close\r\n\r\n";
  // MSG_NOSIGNAL turns a connection closed by the server into a failed send; otherwise SIGPIPE
  // could end the whole test program.
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  char buffer[4096];
  // A single recv on purpose: a loop, or an HTTP client, would hide a reply whose first piece is
  // shorter than the status line.
  ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  ::close(fd);
  // Must come before the comparison, which reads 12 bytes of a buffer that is filled only as far
  // as recv got; it also catches the -1 of a failed read.
  ASSERT_GE(n, 12);
  EXPECT_EQ(std::string(buffer, 12), "HTTP/1.1 200");
}

// Two servers on one port would split the writer's calls between two
// processes writing one database.
TEST(PortTest, ASecondServerCannotListenOnARunningServersPort) {
  ServerProcess first;
  // Start::Later leaves time to set the port before the process runs.
  ServerProcess second({}, ServerProcess::Start::Later);
  second.use_port(first.port());
  // The first server answers on that port either way: the second one's own
  // words tell whether it got the port.
  try {
    // Both outcomes are accepted, a throw or a normal return, because the log decides below.
    second.start();
  } catch (const std::runtime_error&) {
  }
  // Polls until the log holds either phrase, so a wrongly successful "listening" ends the wait as
  // early as a refusal does; silence ends it after 10 seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (second.log().find("cannot listen") == std::string::npos &&
         second.log().find("listening") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(second.log().find("cannot listen"), std::string::npos) << second.log();
  EXPECT_TRUE(first.post("settings.get")["success"].get<bool>());
}

// Pages that connect while the server is busy wait in the system's queue of
// the listening socket. A queue of 5 dropped the rest, and each dropped
// connection waited for the client's retransmissions (1 s, 3 s, 7 s, …).
TEST(PortTest, SixtyFourPagesConnectingWhileTheServerIsBusyAreAllQueuedAndAnswered) {
  constexpr int kPages = 64;
  ServerProcess server;
  ::kill(server.pid(), SIGSTOP);  // busy: nothing is accepted meanwhile
  std::vector<int> pages;
  for (int i = 0; i < kPages; ++i) {
    // Non-blocking, so connect returns at once and the 64 attempts overlap. The kernel completes
    // the handshakes by itself while the server process is stopped.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pages.push_back(fd);
  }
  // Queued connections are established at once; a dropped one is still
  // waiting for its retransmissions when this generous wait ends.
  int queued = 0;
  // One deadline is shared by the sockets, so the loop waits about 5 seconds in total, not 5 for
  // each.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int fd : pages) {
    pollfd ready{fd, POLLOUT, 0};
    // The remaining time is clamped to 0 below, because a negative timeout makes poll wait without
    // limit. With 0, poll still reports a socket that is already connected.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A failed connect makes the socket ready too, so being ready proves nothing alone; SO_ERROR
    // is 0 only if the connection was made.
    int error = 0;
    socklen_t length = sizeof error;
    if (::poll(&ready, 1, static_cast<int>(std::max<long>(0, left.count()))) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      ++queued;
    }
  }
  ::kill(server.pid(), SIGCONT);
  // EXPECT rather than ASSERT, so the test goes on to the loop below that closes the sockets.
  EXPECT_EQ(queued, kPages);

  int answered = 0;
  std::string request = "GET / HTTP/1.1\r\nHost: " + server.host_and_port() + "\r\nConnection: close\r\n\r\n";
  for (int fd : pages) {
    // Back to blocking mode, so that recv waits for the woken server; the receive timeout keeps a
    // lost reply from hanging the test.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Exactly the length of "HTTP/1.1 200", without a terminating zero. MSG_WAITALL collects the
    // 12 bytes even if they arrive in pieces.
    char status[12] = {};
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
        ::recv(fd, status, sizeof status, MSG_WAITALL) == sizeof status &&
        std::string(status, sizeof status) == "HTTP/1.1 200") {
      ++answered;
    }
    ::close(fd);
  }
  EXPECT_EQ(answered, kPages);
}

TEST(MissingBuildTest, EntryPageSaysHowToBuild) {
  TempDir empty_web_root;
  // Two ways to have no build: no web root given at all, and a directory that exists but is empty.
  for (const std::filesystem::path& web_root : {std::filesystem::path(), empty_web_root.path()}) {
    SCOPED_TRACE(web_root.string());
    ServerProcess server(web_root);
    auto page = server.client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("make build"), std::string::npos) << page->body;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    auto asset = server.client().Get("/assets/app.js");
    ASSERT_TRUE(asset);
    // A missing script must fail as such, not come back as the HTML hint with status 200.
    EXPECT_EQ(asset->status, 404);
  }
}

// A web root with a built front end, and a secret beside it that must stay unreachable.
class StaticFilesTest : public ::testing::Test {
 protected:
  static constexpr const char* kIndex = "<!doctype html><title>app</title>";
  static constexpr const char* kScript = "console.log('app');";
  static constexpr const char* kSecret = "TOP-SECRET-beside-the-web-root";

  // Runs once for the suite, so the tests share one site and one server and must not change
  // either. The files and links are laid out before the server starts.
  static void SetUpTestSuite() {
    site_ = new TempDir;
    std::filesystem::path web = site_->path() / "web";
    std::filesystem::create_directories(web / "assets");
    write(web / "index.html", kIndex);
    write(web / "assets" / "app-abc123.js", kScript);
    write(web / "assets" / "app-abc123.css", "body{}");
    write(site_->path() / "secret.txt", kSecret);
    // Both links lie inside the web root but lead out of it. "up" points at the directory above,
    // so /assets/up/secret.txt names a real file, and a check of the path's text alone would let
    // it through.
    std::filesystem::create_symlink(site_->path() / "secret.txt", web / "link.txt");
    std::filesystem::create_directory_symlink(site_->path(), web / "assets" / "up");
    server_ = new ServerProcess(web);
  }
  static void TearDownTestSuite() {
    // The server goes first, since it serves files from the directory that site_ holds.
    delete server_;
    delete site_;
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the next step.
  static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

  // Static because GoogleTest creates a new fixture object for each test, while these must outlast
  // them.
  static TempDir* site_;
  static ServerProcess* server_;
};

TempDir* StaticFilesTest::site_ = nullptr;
ServerProcess* StaticFilesTest::server_ = nullptr;

TEST_F(StaticFilesTest, ServesTheBuildWithItsHeaders) {
  struct Case {
    std::string path, body, type;
    bool entry;  // the entry page carries the CSP and is never cached for long
  };
  std::vector<Case> cases = {
      {"/", kIndex, "text/html; charset=utf-8", true},
      {"/index.html", kIndex, "text/html; charset=utf-8", true},
      {"/assets/app-abc123.js", kScript, "text/javascript; charset=utf-8", false},
      {"/assets/app-abc123.css", "body{}", "text/css; charset=utf-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = server_->client().Get(c.path.c_str());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, c.body);
    EXPECT_EQ(reply->get_header_value("Content-Type"), c.type);
    std::string policy = reply->get_header_value("Content-Security-Policy");
    std::string cache = reply->get_header_value("Cache-Control");
    // "immutable" tells a browser not to ask again while its copy is fresh. On the entry page that
    // could keep an old build in use after a new one is installed.
    if (c.entry) {
      EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
      EXPECT_EQ(cache.find("immutable"), std::string::npos) << cache;
    } else {
      EXPECT_NE(cache.find("immutable"), std::string::npos) << cache;
    }
  }
}

TEST_F(StaticFilesTest, NothingOutsideTheWebRootIsServed) {
  // The same escapes in several spellings: plain dots, percent-encoded ones (%2e is a dot, %2f a
  // slash, %5c a backslash), absolute paths behind a double slash, and the two links.
  // "/missing.js" is an ordinary absent file, and the others must get the same status.
  std::vector<std::string> paths = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/assets/../../secret.txt",
      "/assets/%2e%2e/%2e%2e/secret.txt",
      "/..%5csecret.txt",
      "/../../../../../../etc/passwd",
      "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
      "//etc/passwd",
      "/%2fetc/passwd",
      "/link.txt",
      "/assets/up/secret.txt",
      "/missing.js",
  };
  std::string host = "Host: " + server_->host_and_port() + "\r\n";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Sent as raw text so that the path reaches the server exactly as spelled here, with no client
    // re-encoding it.
    std::string reply =
        raw_request(server_->port(), "GET " + path + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 404") << reply;
    EXPECT_EQ(reply.find(kSecret), std::string::npos);
    // "root:" is how /etc/passwd usually begins, so its absence shows that the system file did not
    // leak into the reply either.
    EXPECT_EQ(reply.find("root:"), std::string::npos);
  }
}

}  // namespace
}  // namespace lectorin
