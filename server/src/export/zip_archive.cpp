/*
 * Builds a zip archive in a libzip memory buffer. add() only registers an entry and keeps its
 * bytes in contents_; finish() has libzip compress and write them all, then reads the buffer back
 * into a string. The bytes must therefore stay in place until the archive is closed. Call finish()
 * once, after the last add(), because it gives up the archive handle.
 */
#include "export/zip_archive.h"

#include <zip.h>

#include <stdexcept>

namespace lectorin {
namespace {

[[noreturn]] void fail(const std::string& what, zip_error_t* error) {
  throw std::runtime_error("zip: " + what + ": " + zip_error_strerror(error));
}

// An error record of our own, released whatever happens.
struct LocalError {
  zip_error_t error;
  LocalError() { zip_error_init(&error); }
  ~LocalError() { zip_error_fini(&error); }
};

// Zip keeps times as MS-DOS did, from 1980 on.
constexpr std::time_t kFirstZipTime = 315532800;

}  // namespace

// A time before 1980, such as 0, is replaced by the current time, so the bytes then vary with the
// moment of export.
ZipArchive::ZipArchive(std::time_t modified) : modified_(modified < kFirstZipTime ? std::time(nullptr) : modified) {
  LocalError local;
  buffer_ = zip_source_buffer_create(nullptr, 0, 0, &local.error);
  if (!buffer_) fail("cannot create the buffer", &local.error);
  zip_source_keep(buffer_);  // the archive lets go of it on close; we read it after
  archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &local.error);
  if (!archive_) {
    zip_source_free(buffer_);
    buffer_ = nullptr;
    fail("cannot open the archive", &local.error);
  }
}

ZipArchive::~ZipArchive() {
  // Still set only if finish() did not close the archive; it is then dropped unwritten, while
  // contents_ still exists.
  if (archive_) zip_discard(archive_);
  if (buffer_) zip_source_free(buffer_);
}

void ZipArchive::add(const std::string& name, std::string content, Method method) {
  // A deque does not move its elements when it grows at the end, so pointers given to libzip for
  // earlier entries stay valid.
  const std::string& held = contents_.emplace_back(std::move(content));
  zip_source_t* source = zip_source_buffer(archive_, held.data(), held.size(), 0);
  if (!source) fail("cannot read " + name, zip_get_error(archive_));
  zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // libzip takes over the source only when the entry is added, so after a failure it is still
    // ours to free.
    zip_source_free(source);
    fail("cannot add " + name, zip_get_error(archive_));
  }
  auto entry = static_cast<zip_uint64_t>(index);
  zip_int32_t compression = method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(archive_, entry, compression, 0) < 0 ||
      zip_file_set_mtime(archive_, entry, modified_, 0) < 0) {
    fail("cannot set up " + name, zip_get_error(archive_));
  }
}

std::string ZipArchive::finish() {
  if (zip_close(archive_) < 0) fail("cannot write the archive", zip_get_error(archive_));
  // A successful close has freed the handle, and the destructor must not discard it again.
  archive_ = nullptr;
  if (zip_source_open(buffer_) < 0) fail("cannot read the archive back", zip_source_error(buffer_));
  std::string out;
  char chunk[65536];
  // Zero marks the end and a negative value an error; both stop the loop, so the sign is checked
  // afterwards.
  zip_int64_t read = 0;
  while ((read = zip_source_read(buffer_, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(read));
  zip_source_close(buffer_);
  if (read < 0) fail("cannot read the archive back", zip_source_error(buffer_));
  contents_.clear();
  return out;
}

}  // namespace lectorin
