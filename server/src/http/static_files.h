#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lectorin {

// The file under the web root that a URL path names, or nothing when the
// path is unsafe (".." or "." segments, NUL, backslashes) or leaves the root,
// also through a symbolic link. "/" names index.html.
std::optional<std::filesystem::path> resolve_static_path(const std::filesystem::path& web_root,
                                                         const std::string& url_path);

std::string content_type_for(const std::filesystem::path& file);

// Vite names built assets after their content, so they can be kept forever.
bool is_hashed_asset(const std::string& url_path);

// Serves the front-end build. When the build is missing, "/" still answers
// with a short page that says how to make it, so the app starts either way.
class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path web_root);
  void serve(const httplib::Request& request, httplib::Response& response) const;

 private:
  std::filesystem::path web_root_;
};

// The Content-Security-Policy of the entry document: nothing an AI answer
// contains can load or run code from elsewhere.
extern const char* const kContentSecurityPolicy;

}  // namespace lectorin
