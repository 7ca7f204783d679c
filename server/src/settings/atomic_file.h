#pragma once
#include <filesystem>
#include <string>

namespace lectorin {

// Replaces a file's content so that a crash leaves either the old or the new
// content, never a mix: temp file beside it, fsync, rename, fsync the folder.
// The file gets `mode`. Throws std::runtime_error with the system's reason.
void write_file_atomically(const std::filesystem::path& file, const std::string& content, unsigned mode);

// Creates the folder (and its parents) and checks that a file can be written in it.
// Returns an empty text when it can, else the reason.
std::string check_writable_directory(const std::filesystem::path& folder);

}  // namespace lectorin
