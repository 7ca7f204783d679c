#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "api/api_error.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

using nlohmann::json;

TEST(MaskApiKey, ShowsOnlyAFewCharacters) {
  EXPECT_EQ(mask_api_key(""), "");
  EXPECT_EQ(mask_api_key("sk-1234567890abcdefWXYZ"), "sk-…WXYZ");
  EXPECT_EQ(mask_api_key("abcdefgh"), "ab…gh");
  EXPECT_EQ(mask_api_key("abc"), "…");
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path config() const { return dir_.path() / "config"; }
  std::unique_ptr<SettingsStore> make() {
    auto store = std::make_unique<SettingsStore>(config(), dir_.path() / "data");
    store->load();
    return store;
  }
  TempDir dir_;
};

TEST_F(SettingsStoreTest, DefaultsBeforeAnythingIsSaved) {
  auto view = make()->public_view();
  EXPECT_EQ(view["apiKey"], "");
  EXPECT_EQ(view["model"], "deepseek-flash");
  EXPECT_EQ(view["style"], "gentle");
  EXPECT_EQ(view["showThinking"], true);
  EXPECT_EQ(view["dataDir"], (dir_.path() / "data").string());
}

TEST_F(SettingsStoreTest, KeyIsMaskedAndTheMaskKeepsIt) {
  auto store = make();
  json view = store->update({{"apiKey", "sk-secret-key-0001"}, {"model", "m"}});
  EXPECT_EQ(view["apiKey"], "sk-…0001");
  store->update({{"apiKey", view["apiKey"]}, {"model", "m2"}});
  EXPECT_EQ(store->current().api_key, "sk-secret-key-0001");
  EXPECT_EQ(make()->current().api_key, "sk-secret-key-0001");  // and it was saved

  struct stat info {};
  ASSERT_EQ(::stat((config() / "settings.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(config().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SettingsStoreTest, RefusedChangesChangeNothing) {
  auto store = make();
  const json refused[] = {
      {{"model", "changed"}, {"style", "harsh"}},
      {{"model", "changed"}, {"showThinking", "yes"}},
      {{"model", "changed"}, {"dataDir", "relative/path"}},
      {{"model", "changed"}, {"dataDir", "/proc/no-such/folder"}},
      {{"model", 42}},
  };
  for (const json& change : refused) {
    EXPECT_THROW(store->update(change), ApiError) << change.dump();
    EXPECT_EQ(store->current().model, "deepseek-flash") << change.dump();
  }
}

TEST_F(SettingsStoreTest, DataDirIsCreatedAndKept) {
  auto store = make();
  std::filesystem::path wanted = dir_.path() / "new" / "place";
  json view = store->update({{"dataDir", wanted.string()}});
  EXPECT_EQ(view["dataDir"], wanted.string());
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  EXPECT_EQ(make()->data_dir(), wanted);
}

TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideNotLost) {
  std::filesystem::create_directories(config());
  std::ofstream(config() / "settings.json") << "{ not json";
  auto store = make();
  EXPECT_EQ(store->current().model, "deepseek-flash");
  EXPECT_TRUE(std::filesystem::exists(config() / "settings.json.unreadable"));
}

}  // namespace
}  // namespace lectorin
