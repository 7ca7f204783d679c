#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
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
  std::filesystem::path data_dir() const;
  size_t context_budget() const;

 private:
  void save_locked(bool key_changed);
  // Reads the key from the keyring on first need (not at start, which must
  // be quick), and moves a key found in the file into the keyring.
  void resolve_key_locked();
  nlohmann::json view_locked() const;

  const std::filesystem::path config_dir_;
  const std::filesystem::path default_data_dir_;
  mutable std::mutex mutex_;  // guards the members below
  Settings settings_;
  std::unique_ptr<SecretKeeper> keyring_;
  bool key_in_keyring_ = false;
  bool key_resolved_ = true;
};

}  // namespace lectorin
