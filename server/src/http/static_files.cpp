/*
 * Answers GET-style requests for front-end files from disk. The URL path is turned into a
 * canonical file under the web root, the file is read whole into memory, and the headers are
 * chosen from the URL while the content type comes from the resolved file. A path that cannot be
 * resolved or read ends in a bare 404, except for the entry document, which falls back to a
 * built-in page. Nothing is cached between requests, so a new build shows up without a restart.
 */
#include "http/static_files.h"

#include <httplib.h>

#include <fstream>
#include <map>
#include <sstream>

#include "http/plain_body.h"

namespace lectorin {
namespace fs = std::filesystem;

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be private to this file. frame-ancestors, base-uri and form-action do not fall
// back to default-src, so they have to be spelled out. The built-in page below uses a style
// attribute, which needs 'unsafe-inline' in style-src.
const char* const kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self' data:; "
    "object-src 'none'; frame-src 'none'; frame-ancestors 'none'; base-uri 'self'; form-action 'self'";

namespace {

const char* const kMissingBuildPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>润文斋 Lectorin</title></head>"
    "<body style=\"font-family:sans-serif;max-width:40em;margin:3em auto;line-height:1.6\">"
    "<h1>润文斋 Lectorin</h1><p>本地服务器已运行，但尚未构建前端。请在项目目录中运行 <code>make build</code>。</p>"
    "<p>The local server is running, but the front end has not been built. Run <code>make build</code> in the "
    "project folder.</p></body></html>";

// Leaves `out` untouched when the file cannot be opened. An empty file counts as read and gives
// "".
bool read_file(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  out = content.str();
  return true;
}

}  // namespace

std::optional<fs::path> resolve_static_path(const fs::path& web_root, const std::string& url_path) {
  if (url_path.empty() || url_path[0] != '/') return std::nullopt;
  if (url_path.find('\0') != std::string::npos || url_path.find('\\') != std::string::npos) return std::nullopt;
  fs::path relative;
  std::stringstream segments(url_path);
  std::string segment;
  while (std::getline(segments, segment, '/')) {
    // The leading slash and doubled slashes give empty segments, so "//assets//a.js" becomes
    // assets/a.js.
    if (segment.empty()) continue;
    if (segment == "." || segment == "..") return std::nullopt;
    relative /= segment;
  }
  if (relative.empty()) relative = "index.html";
  std::error_code error;
  fs::path root = fs::canonical(web_root, error);
  if (error) return std::nullopt;
  // canonical follows symbolic links and fails for a path that does not exist, so a missing file
  // ends here and the check below sees the real location.
  fs::path file = fs::canonical(root / relative, error);
  if (error) return std::nullopt;
  // Compares whole path components, not characters: with the root /srv/web, the file
  // /srv/web-old/a.js differs at "web-old", though a string prefix test would accept it.
  auto mismatch = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (mismatch.first != root.end()) return std::nullopt;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::string content_type_for(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".wasm", "application/wasm"},
  };
  // The lookup is case-sensitive and sees only the last extension: "a.PNG" and "a.tar.gz" both
  // become application/octet-stream. Since serve sends nosniff, browsers refuse a script whose
  // type is not listed as JavaScript.
  auto found = types.find(file.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

bool is_hashed_asset(const std::string& url_path) { return url_path.rfind("/assets/", 0) == 0; }

StaticFiles::StaticFiles(fs::path web_root) : web_root_(std::move(web_root)) {}

void StaticFiles::serve(const httplib::Request& request, httplib::Response& response) const {
  bool entry = request.path == "/" || request.path == "/index.html";
  std::optional<fs::path> file;
  if (!web_root_.empty()) file = resolve_static_path(web_root_, request.path);
  std::string body;
  if (!file || !read_file(*file, body)) {
    if (!entry) {
      response.status = 404;
      return;
    }
    body = kMissingBuildPage;
    // Gives the built-in page an .html name, so that content_type_for below labels it as HTML.
    file = "index.html";
  }
  response.status = 200;
  response.set_header("X-Content-Type-Options", "nosniff");
  if (entry) {
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_header("Cache-Control", "no-cache");
  } else {
    // 31536000 seconds is 365 days. With no-cache a browser may keep a copy but must check it with
    // the server before each reuse.
    response.set_header("Cache-Control",
                        is_hashed_asset(request.path) ? "public, max-age=31536000, immutable" : "no-cache");
  }
  set_plain_body(response, std::move(body), content_type_for(*file));
}

}  // namespace lectorin
