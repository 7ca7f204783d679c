#pragma once
// Where a file the page hands over (an export) is saved when no save dialog
// can be shown: the writer's Downloads folder, under a name that never
// replaces a file already there.
#include <filesystem>
#include <string>
#include <string_view>

#include "environment.h"

namespace lectorin {

// The suggested name as one file name: path separators and control
// characters replaced, surrounding spaces and dots dropped; "download" when
// nothing is left.
std::string safe_file_name(std::string_view suggested);

// `folder`/`name` when no such file exists, else the first free of
// "stem (2).ext", "stem (3).ext", …
std::filesystem::path unique_path(const std::filesystem::path& folder, const std::string& name);

// The writer's Downloads folder (the XDG user directory) when it exists,
// else the home folder.
std::filesystem::path downloads_folder();

}  // namespace lectorin
