/*
 * Turns a suggested name into a plain file name, finds a free path for it and picks the folder to
 * save in.
 */
#include "downloads.h"

#include <glib.h>

#include <system_error>

namespace lectorin {

namespace fs = std::filesystem;

std::string safe_file_name(std::string_view suggested) {
  std::string name;
  // Unsigned, so the bytes of UTF-8 text count as 0x80 and above and pass unchanged.
  for (unsigned char c : suggested) name += (c < 0x20 || c == 0x7f || c == '/' || c == '\\') ? '_' : char(c);
  std::size_t first = name.find_first_not_of(" .");
  std::size_t last = name.find_last_not_of(" .");
  if (first == std::string::npos) return "download";
  return name.substr(first, last - first + 1);
}

fs::path unique_path(const fs::path& folder, const std::string& name) {
  fs::path candidate = folder / name;
  std::error_code ignored;
  // Looks at the link itself, so a dangling symbolic link also counts as taken.
  if (!fs::exists(fs::symlink_status(candidate, ignored))) return candidate;
  fs::path plain(name);
  std::string stem = plain.stem().string();
  // Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz".
  std::string extension = plain.extension().string();
  for (int number = 2;; ++number) {
    candidate = folder / (stem + " (" + std::to_string(number) + ")" + extension);
    if (!fs::exists(fs::symlink_status(candidate, ignored))) return candidate;
  }
}

fs::path downloads_folder() {
  std::error_code ignored;
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special && fs::is_directory(special, ignored)) return special;
  return g_get_home_dir();
}

}  // namespace lectorin
