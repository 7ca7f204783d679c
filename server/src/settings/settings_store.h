#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>

namespace lectorin {

struct Settings {
  std::string api_key;
  std::string api_base_url = "https://api.deepseek.com";
  std::string model = "deepseek-flash";
  std::string style = "gentle";
  bool show_thinking = true;
  std::string data_dir;  // empty: the default data directory
};

// What the page sees of an API key: a short prefix, "…" and the last four
// characters, each part shorter for short keys, so the key is recognisable
// but never shown whole.
std::string mask_api_key(const std::string& key);

// The writer's settings, kept in settings.json in the config folder.
// Shared by every request thread under its own lock.
class SettingsStore {
 public:
  SettingsStore(std::filesystem::path config_dir, std::filesystem::path default_data_dir);

  // Reads the file; a missing file gives the defaults, an unreadable one is
  // set aside (never overwritten) and the defaults are used.
  void load();
  Settings current() const;
  // The record as the page receives it: the key masked.
  nlohmann::json public_view() const;
  // Applies a partial record after checking every field; throws ApiError.
  nlohmann::json update(const nlohmann::json& changes);
  std::filesystem::path data_dir() const;

 private:
  void save_locked() const;
  nlohmann::json view_locked() const;

  const std::filesystem::path config_dir_;
  const std::filesystem::path default_data_dir_;
  mutable std::mutex mutex_;  // guards settings_
  Settings settings_;
};

}  // namespace lectorin
