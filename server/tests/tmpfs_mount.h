#pragma once
// A small tmpfs mounted over a folder for one test: a disk that fills up or
// turns read-only when the test says. Needs root (CAP_SYS_ADMIN).
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace lectorin {

class TmpfsMount {
 public:
  TmpfsMount(std::filesystem::path at, const std::string& size) : at_(std::move(at)), options_("size=" + size) {
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
      error_ = "mount -t tmpfs over " + at_.string() + ": " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  // Detached lazily: a server still running keeps its files until it ends.
  ~TmpfsMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  // Why mounting failed; empty when it worked.
  const std::string& error() const { return error_; }

  // Remounts read-only or read-write; empty when it worked, else why not.
  // (No process may hold a file open for writing when it turns read-only.)
  std::string set_read_only(bool read_only) {
    unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", flags, options_.c_str()) == 0) return "";
    return std::string("remount: ") + std::strerror(errno);
  }

 private:
  std::filesystem::path at_;
  std::string options_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace lectorin
