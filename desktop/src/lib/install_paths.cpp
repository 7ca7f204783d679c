/*
 * Derives the places of the installed pieces from the folder of the running executable.
 */
#include "install_paths.h"

namespace lectorin {

Result<std::filesystem::path> own_executable_dir() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return FatalError{error.message()};
  return executable.parent_path();
}

std::filesystem::path resource_dir(const std::filesystem::path& executable_dir) {
  // Resolved as text alone, without touching the disk: "/usr/local/bin/" gives
  // "/usr/local/share/lectorin".
  return (executable_dir / ".." / "share" / "lectorin").lexically_normal();
}

std::filesystem::path web_root(const std::filesystem::path& executable_dir) {
  return resource_dir(executable_dir) / "dist-h5";
}

std::filesystem::path server_executable(const std::filesystem::path& executable_dir) {
  return executable_dir / "lectorin-server";
}

}  // namespace lectorin
