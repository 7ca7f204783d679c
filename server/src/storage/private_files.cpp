#include "storage/private_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lectorin {

namespace fs = std::filesystem;

void make_private_folder(const fs::path& folder, bool tighten_existing) {
  bool existed = fs::exists(folder);
  fs::create_directories(folder);
  if (!existed || tighten_existing) {
    std::error_code ignored;
    fs::permissions(folder, kPrivateFolder, fs::perm_options::replace, ignored);
  }
}

void make_private_file(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  // Any other failure (a full or read-only disk) is left for SQLite to
  // meet and report as it does.
  if (errno == EEXIST) tighten_file(file);
}

void tighten_file(const fs::path& file) {
  std::error_code ignored;
  if (fs::is_regular_file(fs::symlink_status(file, ignored))) {
    fs::permissions(file, kPrivateFile, fs::perm_options::replace, ignored);
  }
}

}  // namespace lectorin
