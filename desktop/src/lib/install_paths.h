#pragma once
// Where the installed pieces lie, relative to the shell's own executable:
//   <prefix>/bin/lectorin                       the shell
//   <prefix>/bin/lectorin-server                the local server, beside it
//   <prefix>/share/lectorin/dist-h5/            the front-end build
#include <filesystem>

#include "fatal_error.h"

namespace lectorin {

// The folder holding the running executable (symbolic links resolved).
Result<std::filesystem::path> own_executable_dir();

// <executable dir>/../share/lectorin, normalised.
std::filesystem::path resource_dir(const std::filesystem::path& executable_dir);

// The resource directory's "dist-h5".
std::filesystem::path web_root(const std::filesystem::path& executable_dir);

// "lectorin-server" beside the shell; its existence is not checked.
std::filesystem::path server_executable(const std::filesystem::path& executable_dir);

}  // namespace lectorin
