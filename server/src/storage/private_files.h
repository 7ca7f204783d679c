#pragma once
// The writer's data is theirs alone: folders 0700 and files 0600, whatever
// the session's file-creation mask, and files left readable by an older run
// are tightened at start.
#include <filesystem>

namespace lectorin {

inline constexpr std::filesystem::perms kPrivateFolder = std::filesystem::perms::owner_all;
inline constexpr std::filesystem::perms kPrivateFile =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Creates the folder (and missing parents) as 0700. An existing folder is
// tightened to 0700 only when `tighten_existing`: a folder the writer chose
// themselves keeps its mode. Throws on failure to create.
void make_private_folder(const std::filesystem::path& folder, bool tighten_existing);

// Creates an empty file as 0600 when there is none; tightens one that
// exists. A file that cannot be made is left for its user to meet.
// SQLite gives a database's -wal and -shm the mode of the database file, so
// a database made this way keeps its journals private too.
void make_private_file(const std::filesystem::path& file);

// Tightens the file to 0600 when it exists; failures are ignored (a
// read-only disk keeps what it has).
void tighten_file(const std::filesystem::path& file);

}  // namespace lectorin
