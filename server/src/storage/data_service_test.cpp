// The database's two ways in: writes one at a time under the lock, and long
// reads of a whole work apart from them.
#include "storage/data_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "resources/documents.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

// Generous: a save that waits for the read would wait forever, not this long.
constexpr auto kDeadline = std::chrono::seconds(30);

std::vector<std::string> titles(Store& s) {
  std::vector<std::string> titles;
  for (const json& document : list_documents(s)) titles.push_back(document["title"]);
  return titles;
}

// A review context of a whole novel is read while the writer saves: the save
// must not wait for the read, and the read sees the work as it was when it began.
TEST(DataService, ASaveDuringALongReadIsNotHeldBackAndTheReadStaysConsistent) {
  TempDir dir;
  DataService data(dir.path());
  data.open();
  data.transact([](Store& s) { create_document(s, "长夜", "", "novel"); });

  std::promise<void> reading, release;
  std::future<void> released = release.get_future();
  std::future<std::vector<std::string>> read = std::async(std::launch::async, [&] {
    return data.read([&](Store& s) {
      std::vector<std::string> before = titles(s);  // the snapshot begins here
      reading.set_value();
      released.wait();
      std::vector<std::string> after = titles(s);
      EXPECT_EQ(after, before) << "one read, one view";
      return after;
    });
  });
  reading.get_future().wait();

  std::future<void> saved =
      std::async(std::launch::async, [&] { data.transact([](Store& s) { create_document(s, "新作", "", "novel"); }); });
  EXPECT_EQ(saved.wait_for(kDeadline), std::future_status::ready) << "the save waited for the read";
  release.set_value();
  EXPECT_EQ(read.get(), std::vector<std::string>{"长夜"});
  EXPECT_EQ(data.read([](Store& s) { return titles(s); }), (std::vector<std::string>{"新作", "长夜"}));
}

}  // namespace
}  // namespace lectorin
