#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "settings/secret_keeper.h"

namespace lectorin {

struct Settings {
  std::string api_key;
  std::string api_base_url = "https://api.deepseek.com";
  std::string model = "deepseek-flash";
  std::string style = "gentle";
  bool show_thinking = true;
  std::string data_dir;     // empty: the default data directory
  std::string author_name;  // the writer's name, written into exported Word and EPUB files
  // The directory the last run used, and the one used before a change of
  // directory (empty when there was none): a new directory that starts empty
  // must not make the writer think the works are gone.
  std::string last_data_dir;
  std::string previous_data_dir;
  // How much of the work the AI editor is sent, in characters. Only in the
  // settings file, for writers whose service takes more (or less).
  size_t context_budget = 120000;
};

// What the page sees of an API key: a short prefix, "…" and the last four
// characters, each part shorter for short keys, so the key is recognisable
// but never shown whole.
std::string mask_api_key(const std::string& key);

// The writer's settings, kept in settings.json in the config folder; the
// API key goes to the desktop keyring when there is one, and only otherwise
// into that file (mode 0600, folder 0700). Shared by every request thread
// under its own lock.
class SettingsStore {
 public:
  SettingsStore(std::filesystem::path config_dir, std::filesystem::path default_data_dir,
                std::unique_ptr<SecretKeeper> keyring = nullptr);

  // Reads the file; a missing file gives the defaults, an unreadable one is
  // set aside (never overwritten) and the defaults are used.
  void load();
  Settings current();
  // The record as the page receives it: the key masked.
  nlohmann::json public_view();
  // Applies a partial record after checking every field; throws ApiError.
  nlohmann::json update(const nlohmann::json& changes);
  // The settings with the AI service fields of `changes` (apiKey, apiBaseUrl,
  // model) as update() would take them, stored nowhere: what the settings
  // dialog has typed but not saved. Throws ApiError for a mistyped field.
  Settings with_service_fields(const nlohmann::json& changes);
  std::filesystem::path data_dir() const;
  // Whether data_dir() is Lectorin's own default folder, not one the writer chose.
  bool data_dir_is_default() const;
  // Records that this run uses `in_use`; when the last run used another
  // directory, that one becomes the previous directory. Best effort.
  void note_data_dir_in_use(const std::filesystem::path& in_use);
  // The directory used before the current one, when the directory changed.
  std::optional<std::filesystem::path> previous_data_dir() const;
  size_t context_budget() const;

 private:
  static void apply_service_fields(Settings& next, const nlohmann::json& changes);
  void save_locked(bool key_changed);
  // Reads the key from the keyring on first need (not at start, which must
  // be quick), and moves a key found in the file into the keyring.
  void resolve_key_locked();
  nlohmann::json view_locked() const;
  std::filesystem::path data_dir_locked() const;

  const std::filesystem::path config_dir_;
  const std::filesystem::path default_data_dir_;
  mutable std::mutex mutex_;  // guards the members below
  Settings settings_;
  std::unique_ptr<SecretKeeper> keyring_;
  bool key_in_keyring_ = false;
  bool key_resolved_ = true;
};

}  // namespace lectorin
