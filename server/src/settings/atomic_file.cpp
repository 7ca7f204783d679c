/*
 * Writes files through raw POSIX descriptors, where each failed step becomes an exception carrying
 * the errno text, and tests whether a folder accepts files. Descriptors sit in an owning wrapper,
 * so a throw between open and close leaks none.
 */
#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace lectorin {
namespace {

// Owns a file descriptor so that every early exit closes it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership, so the destructor leaves the descriptor alone.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Reads errno, so it must be called before another system call can change it.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void write_all(int fd, const std::string& content) {
  size_t written = 0;
  while (written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    // A signal arriving before anything was written isn't an error; the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write");
    written += static_cast<size_t>(n);
  }
}

}  // namespace

void write_file_atomically(const std::filesystem::path& file, const std::string& content, unsigned mode) {
  std::filesystem::path temp = file;
  // Staying in the target's folder keeps both names on one file system, which rename needs.
  temp += ".tmp-" + std::to_string(::getpid());
  // The umask can narrow the mode given here, and a leftover temp file keeps its old one, hence
  // the fchmod below.
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (fd.get() < 0) fail(temp.string());
  try {
    ::fchmod(fd.get(), mode);
    write_all(fd.get(), content);
    // Without this, the rename could reach the disk before the data does.
    if (::fsync(fd.get()) != 0) fail("fsync");
    // Released first, because the descriptor must not be closed a second time when close reports
    // an error.
    if (::close(fd.release()) != 0) fail("close");
    if (::rename(temp.c_str(), file.c_str()) != 0) fail("rename");
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // The new content is already in place, so failing to open or sync the folder is not reported.
  FileDescriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

std::string check_writable_directory(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.message();
  if (!std::filesystem::is_directory(folder)) return std::strerror(ENOTDIR);
  std::filesystem::path probe = folder / (".lectorin-probe-" + std::to_string(::getpid()));
  FileDescriptor fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::strerror(errno);
  bool wrote = ::write(fd.get(), "ok", 2) == 2;
  std::string reason = wrote ? "" : std::strerror(errno);
  ::unlink(probe.c_str());
  return reason;
}

}  // namespace lectorin
