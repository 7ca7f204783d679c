/*
 * Exercises SettingsStore on a temporary folder with an in-memory keyring, so the desktop's own
 * keyring is not touched. The fixture's make() builds and loads a fresh store over the same folder
 * and keyring, which plays a restart of the program. Tests therefore compare what a running store
 * reports with what the next one reads back, and look into settings.json to see where the key
 * ended up.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "errors/api_error.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

using nlohmann::json;

TEST(MaskApiKey, ShowsOnlyAFewCharacters) {
  EXPECT_EQ(mask_api_key(""), "");
  // 23 characters, a quarter being 5, so the limits of 3 and 4 apply.
  EXPECT_EQ(mask_api_key("sk-1234567890abcdefWXYZ"), "sk-…WXYZ");
  // A quarter of 8 is 2, below both limits.
  EXPECT_EQ(mask_api_key("abcdefgh"), "ab…gh");
  // A quarter of 3 rounds down to 0, so nothing is shown.
  EXPECT_EQ(mask_api_key("abc"), "…");
}

// A keyring in memory, reachable or not, shared by the stores a test makes.
struct MemoryKeyring {
  // Off by default, so keys go to the file unless a test switches it on.
  bool reachable = false;
  std::optional<std::string> secret;
};

// Holds only a reference; the state lives in the MemoryKeyring, which must outlive each store and
// lets a later store find an earlier one's key.
class FakeKeyring : public SecretKeeper {
 public:
  explicit FakeKeyring(MemoryKeyring& ring) : ring_(ring) {}
  bool available() override { return ring_.reachable; }
  std::optional<std::string> lookup() override { return ring_.reachable ? ring_.secret : std::nullopt; }
  bool store(const std::string& secret) override {
    // An unreachable ring refuses the key and keeps what it had.
    if (ring_.reachable) ring_.secret = secret;
    return ring_.reachable;
  }
  void clear() override { ring_.secret.reset(); }

 private:
  MemoryKeyring& ring_;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path config() const { return dir_.path() / "config"; }
  std::unique_ptr<SettingsStore> make() {
    // Passing a keyring keeps the constructor from making the real one.
    auto store = std::make_unique<SettingsStore>(config(), dir_.path() / "data", std::make_unique<FakeKeyring>(ring_));
    store->load();
    return store;
  }
  std::string file_text() const {
    std::ifstream in(config() / "settings.json");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  TempDir dir_;
  MemoryKeyring ring_;
};

TEST_F(SettingsStoreTest, DefaultsBeforeAnythingIsSaved) {
  // The config folder doesn't exist yet, so load() finds no file and returns early.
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
  // Sends the mask back, as the page does when only the model was edited.
  store->update({{"apiKey", view["apiKey"]}, {"model", "m2"}});
  EXPECT_EQ(store->current().api_key, "sk-secret-key-0001");
  // A new store can only know the key from the file, as the ring is unreachable here.
  EXPECT_EQ(make()->current().api_key, "sk-secret-key-0001");  // and it was saved

  // The file holds the key in the clear in this test, so its mode and the folder's matter.
  struct stat info {};
  ASSERT_EQ(::stat((config() / "settings.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(config().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// What the settings dialog tests before Save: its fields over the stored
// ones, the masked key standing for the stored key, nothing written.
TEST_F(SettingsStoreTest, TypedServiceFieldsAreTriedWithoutBeingStored) {
  auto store = make();
  store->update({{"apiKey", "sk-secret-key-0004"}, {"model", "m"}});
  std::string before = file_text();
  // The mask of the stored 18-character key: 3 in front, 4 behind.
  Settings masked = store->with_service_fields({{"apiKey", "sk-…0004"}, {"apiBaseUrl", "http://127.0.0.1:1/v1"}});
  EXPECT_EQ(masked.api_key, "sk-secret-key-0004");
  EXPECT_EQ(masked.api_base_url, "http://127.0.0.1:1/v1");
  EXPECT_EQ(masked.model, "m");
  EXPECT_EQ(store->with_service_fields({{"apiKey", "sk-other-0005"}}).api_key, "sk-other-0005");
  // Empty means no key, not "keep the stored one".
  EXPECT_EQ(store->with_service_fields({{"apiKey", ""}}).api_key, "");
  EXPECT_THROW(store->with_service_fields({{"model", 7}}), ApiError);
  EXPECT_EQ(store->current().api_key, "sk-secret-key-0004");
  EXPECT_EQ(store->current().api_base_url, "https://api.deepseek.com");
  // Comparing the whole text shows that the trials wrote nothing.
  EXPECT_EQ(file_text(), before);
}

TEST_F(SettingsStoreTest, KeyGoesToTheKeyringWhenThereIsOne) {
  ring_.reachable = true;
  make()->update({{"apiKey", "sk-secret-key-0002"}});
  EXPECT_EQ(ring_.secret, "sk-secret-key-0002");
  // The file must not keep a copy beside the keyring.
  EXPECT_EQ(file_text().find("sk-secret-key-0002"), std::string::npos);
  EXPECT_EQ(make()->current().api_key, "sk-secret-key-0002");
  // Another store, so it first has to learn from the file that the key is in the keyring before it
  // can clear it there.
  make()->update({{"apiKey", ""}});
  EXPECT_FALSE(ring_.secret.has_value());
}

TEST_F(SettingsStoreTest, KeyLeftInTheFileMovesToTheKeyringOnceReachable) {
  // Saved while the ring is unreachable, so the key lands in the file.
  make()->update({{"apiKey", "sk-secret-key-0003"}});
  EXPECT_NE(file_text().find("sk-secret-key-0003"), std::string::npos);
  ring_.reachable = true;
  // The move happens on the first need for the key, and building the view is enough to trigger it.
  EXPECT_EQ(make()->public_view()["apiKey"], "sk-…0003");
  EXPECT_EQ(ring_.secret, "sk-secret-key-0003");
  EXPECT_EQ(file_text().find("sk-secret-key-0003"), std::string::npos);
}

TEST_F(SettingsStoreTest, RefusedChangesChangeNothing) {
  auto store = make();
  // The first four pair a valid model with a refused field, so a change applied field by field
  // would show up as the model "changed".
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
  // Neither folder exists yet; update() has to create both.
  std::filesystem::path wanted = dir_.path() / "new" / "place";
  json view = store->update({{"dataDir", wanted.string()}});
  EXPECT_EQ(view["dataDir"], wanted.string());
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  // Read by a fresh store, so the path must have reached the file.
  EXPECT_EQ(make()->data_dir(), wanted);
}

TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideNotLost) {
  std::filesystem::create_directories(config());
  // Cut-off JSON: load() renames the file and goes on with the defaults.
  std::ofstream(config() / "settings.json") << "{ not json";
  auto store = make();
  EXPECT_EQ(store->current().model, "deepseek-flash");
  EXPECT_TRUE(std::filesystem::exists(config() / "settings.json.unreadable"));
}

}  // namespace
}  // namespace lectorin
