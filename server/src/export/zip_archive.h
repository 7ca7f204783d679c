#pragma once
// A zip container built in memory through libzip: the files of a Word
// document or an EPUB book, in the order they are added.
#include <ctime>
#include <deque>
#include <string>

struct zip;
struct zip_source;

namespace lectorin {

class ZipArchive {
 public:
  // Every entry is stamped with `modified`, so that the same document
  // always makes the same file.
  explicit ZipArchive(std::time_t modified);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  enum class Method { Deflate, Store };
  void add(const std::string& name, std::string content, Method method = Method::Deflate);

  // Writes the central directory and returns the whole archive.
  std::string finish();

 private:
  zip_source* buffer_ = nullptr;
  zip* archive_ = nullptr;
  std::time_t modified_;
  std::deque<std::string> contents_;  // libzip reads them only when the archive is written
};

}  // namespace lectorin
