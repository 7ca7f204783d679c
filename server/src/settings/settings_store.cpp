/*
 * Keeps the settings in memory under one mutex and mirrors them to settings.json, with the API key
 * either there or in the keyring. load() reads the file but leaves the keyring alone; the first
 * method that needs the key resolves it. Changes are made on a copy, swapped in, then saved, and
 * the old record is put back if saving throws. Methods ending in `_locked` expect the caller to
 * hold the mutex, which is not recursive, so they must not call the public ones.
 */
#include "settings/settings_store.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "errors/api_error.h"
#include "settings/atomic_file.h"

namespace lectorin {
namespace {

using nlohmann::json;

// The caller must have checked that the field exists, since at() throws json's own exception for a
// missing one.
std::string text_field(const json& changes, const char* name) {
  const json& value = changes.at(name);
  if (!value.is_string()) throw mistyped_field(name, "text");
  return value.get<std::string>();
}

std::filesystem::path expand_home(const std::string& path) {
  // Only the caller's own home is expanded: with HOME=/home/w, "~/x" becomes /home/w/x, while
  // "~bob/x" stays as typed.
  if (path == "~" || path.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    // The slash after "~" is dropped too, because appending a path that starts with "/" would
    // replace the home folder.
    if (home && *home) return std::filesystem::path(home) / path.substr(path.size() > 1 ? 2 : 1);
  }
  return path;
}

}  // namespace

std::string mask_api_key(const std::string& key) {
  if (key.empty()) return "";
  // At most a quarter of the key is shown at each end: 8 characters give 2 and 2, 18 give 3 and 4,
  // and fewer than 4 give only the "…".
  size_t shown = key.size() / 4;
  size_t prefix = std::min<size_t>(3, shown);
  size_t suffix = std::min<size_t>(4, shown);
  return key.substr(0, prefix) + "…" + key.substr(key.size() - suffix);
}

SettingsStore::SettingsStore(std::filesystem::path config_dir, std::filesystem::path default_data_dir,
                             std::unique_ptr<SecretKeeper> keyring)
    : config_dir_(std::move(config_dir)),
      default_data_dir_(std::move(default_data_dir)),
      keyring_(keyring ? std::move(keyring) : make_desktop_keyring()) {}

void SettingsStore::load() {
  std::filesystem::path file = config_dir_ / "settings.json";
  std::ifstream in(file);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken text yields a discarded value, which fails the object check
  // below just as a valid array or number would.
  json stored = json::parse(text.str(), nullptr, false);
  if (!stored.is_object()) {
    std::filesystem::path aside = file;
    aside += ".unreadable";
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
    std::cerr << "[settings] " << file << " could not be read; kept as " << aside << ", using defaults\n";
    return;
  }
  std::lock_guard guard(mutex_);
  // Here and below, a field missing from the file keeps its present value.
  settings_.api_key = stored.value("apiKey", settings_.api_key);
  key_in_keyring_ = stored.value("apiKeyStore", "") == "keyring";
  // The flag starts out true, so a store that found no file never asks the keyring; only a loaded
  // record needs resolving.
  key_resolved_ = false;
  settings_.api_base_url = stored.value("apiBaseUrl", settings_.api_base_url);
  settings_.model = stored.value("model", settings_.model);
  settings_.style = stored.value("style", settings_.style);
  settings_.show_thinking = stored.value("showThinking", settings_.show_thinking);
  settings_.data_dir = stored.value("dataDir", settings_.data_dir);
  settings_.last_data_dir = stored.value("lastDataDir", settings_.last_data_dir);
  settings_.previous_data_dir = stored.value("previousDataDir", settings_.previous_data_dir);
  settings_.author_name = stored.value("authorName", settings_.author_name);
  // Taken as raw json so that an unusable value is skipped: 999, -5 or "many" all leave the budget
  // as it was.
  json budget = stored.value("contextBudget", json());
  if (budget.is_number_unsigned() && budget.get<size_t>() >= 1000) settings_.context_budget = budget.get<size_t>();
}

Settings SettingsStore::current() {
  std::lock_guard guard(mutex_);
  resolve_key_locked();
  return settings_;
}

size_t SettingsStore::context_budget() const {
  std::lock_guard guard(mutex_);
  return settings_.context_budget;
}

void SettingsStore::resolve_key_locked() {
  if (key_resolved_) return;
  // Set before the work, so a failed lookup or move is not repeated on each call.
  key_resolved_ = true;
  if (key_in_keyring_) {
    settings_.api_key = keyring_->lookup().value_or("");
    return;
  }
  // From here the key came from the file. Without a keyring it stays there.
  if (settings_.api_key.empty() || !keyring_->available()) return;
  try {
    save_locked(true);  // moves the key out of the file
  } catch (const std::exception& error) {
    std::cerr << "[settings] could not move the API key to the keyring: " << error.what() << std::endl;
  }
}

std::filesystem::path SettingsStore::data_dir() const {
  std::lock_guard guard(mutex_);
  return data_dir_locked();
}

std::filesystem::path SettingsStore::data_dir_locked() const {
  // Expanded on each read, because the record keeps the path as it was typed.
  return settings_.data_dir.empty() ? default_data_dir_ : expand_home(settings_.data_dir);
}

bool SettingsStore::data_dir_is_default() const {
  std::lock_guard guard(mutex_);
  return data_dir_locked() == default_data_dir_;
}

void SettingsStore::note_data_dir_in_use(const std::filesystem::path& in_use) {
  std::lock_guard guard(mutex_);
  // An unchanged directory returns early, so the previous one recorded at the last change survives
  // later runs.
  if (settings_.last_data_dir == in_use.string()) return;
  Settings previous = settings_;
  // With /a as the last directory and /b now in use, /a becomes the previous one and /b the last.
  if (!settings_.last_data_dir.empty()) settings_.previous_data_dir = settings_.last_data_dir;
  settings_.last_data_dir = in_use.string();
  try {
    // Works before the key is resolved: if it lives in the keyring, the file only records that
    // fact, otherwise load() has already read it.
    save_locked(false);
  } catch (const std::exception& error) {
    settings_ = previous;
    std::cerr << "[settings] could not note the data directory in use: " << error.what() << std::endl;
  }
}

std::optional<std::filesystem::path> SettingsStore::previous_data_dir() const {
  std::lock_guard guard(mutex_);
  if (settings_.previous_data_dir.empty()) return std::nullopt;
  return std::filesystem::path(settings_.previous_data_dir);
}

json SettingsStore::public_view() {
  std::lock_guard guard(mutex_);
  resolve_key_locked();
  return view_locked();
}

json SettingsStore::view_locked() const {
  // Expanded, so the page can tell it from the directory in use.
  std::string data_dir = data_dir_locked().string();
  return json{{"apiKey", mask_api_key(settings_.api_key)},
              {"apiBaseUrl", settings_.api_base_url},
              {"model", settings_.model},
              {"style", settings_.style},
              {"showThinking", settings_.show_thinking},
              {"dataDir", data_dir},
              {"authorName", settings_.author_name}};
}

// The masked key the page shows stands for the stored key.
void SettingsStore::apply_service_fields(Settings& next, const json& changes) {
  // Shared by update() and with_service_fields(), so a trial treats the fields exactly as a save
  // would.
  if (changes.contains("apiKey")) {
    std::string key = text_field(changes, "apiKey");
    // Getting the mask back means the key was not edited. An empty text differs from the mask of a
    // stored key, so it removes that key.
    if (key != mask_api_key(next.api_key)) next.api_key = key;
  }
  if (changes.contains("apiBaseUrl")) next.api_base_url = text_field(changes, "apiBaseUrl");
  if (changes.contains("model")) next.model = text_field(changes, "model");
}

Settings SettingsStore::with_service_fields(const json& changes) {
  std::lock_guard guard(mutex_);
  resolve_key_locked();
  Settings trial = settings_;
  apply_service_fields(trial, changes);
  return trial;
}

json SettingsStore::update(const json& changes) {
  std::lock_guard guard(mutex_);
  resolve_key_locked();
  // Check everything first so that a refused field changes nothing.
  Settings next = settings_;
  apply_service_fields(next, changes);
  // An unknown style is refused here, before anything is stored.
  if (changes.contains("style")) {
    std::string style = text_field(changes, "style");
    if (style != "gentle" && style != "strict" && style != "praise") {
      throw ApiError(err::kInvalidSetting, "settings.badStyle");
    }
    next.style = style;
  }
  if (changes.contains("showThinking")) {
    if (!changes.at("showThinking").is_boolean()) throw mistyped_field("showThinking", "boolean");
    next.show_thinking = changes.at("showThinking").get<bool>();
  }
  if (changes.contains("authorName")) next.author_name = text_field(changes, "authorName");
  // Handled last because the check below creates the folder; by now every other field has been
  // accepted.
  if (changes.contains("dataDir")) {
    std::string dir = text_field(changes, "dataDir");
    std::filesystem::path path = expand_home(dir);
    if (!path.is_absolute()) throw ApiError(err::kInvalidSetting, "settings.dataDirNotAbsolute", {dir});
    std::string reason = check_writable_directory(path);
    if (!reason.empty()) throw ApiError(err::kInvalidSetting, "settings.dataDirUnusable", {dir, reason});
    // Keeps the typed form, so a path under "~" still follows HOME later.
    next.data_dir = dir;
  }
  Settings previous = settings_;
  // Swapped in before saving, because save_locked() writes from settings_.
  settings_ = next;
  try {
    save_locked(next.api_key != previous.api_key);
  } catch (const std::exception& error) {
    settings_ = previous;
    throw ApiError(err::kStorage, "settings.writeFailed", {error.what()});
  }
  return view_locked();
}

// Pass true only when the key is new or has to move, since that is what touches the keyring. May
// throw, and restoring settings_ is left to the caller.
void SettingsStore::save_locked(bool key_changed) {
  if (key_changed) {
    // An empty key, an absent keyring or a refused store all lead to the file instead.
    bool stored_in_keyring = !settings_.api_key.empty() && keyring_->available() && keyring_->store(settings_.api_key);
    // Still tests the old flag: a key stored there earlier must not outlive its removal or its
    // move to the file.
    if (!stored_in_keyring && key_in_keyring_) keyring_->clear();
    key_in_keyring_ = stored_in_keyring;
  }
  std::error_code error;
  std::filesystem::create_directories(config_dir_, error);
  ::chmod(config_dir_.c_str(), 0700);
  json stored = {{"apiBaseUrl", settings_.api_base_url},
                 {"model", settings_.model},
                 {"style", settings_.style},
                 {"showThinking", settings_.show_thinking},
                 {"apiKeyStore", key_in_keyring_ ? "keyring" : "file"}};
  // Leaving the field out is what takes a moved key out of the file, as the whole file is
  // rewritten.
  if (!key_in_keyring_) stored["apiKey"] = settings_.api_key;
  if (!settings_.data_dir.empty()) stored["dataDir"] = settings_.data_dir;
  if (!settings_.last_data_dir.empty()) stored["lastDataDir"] = settings_.last_data_dir;
  if (!settings_.previous_data_dir.empty()) stored["previousDataDir"] = settings_.previous_data_dir;
  if (!settings_.author_name.empty()) stored["authorName"] = settings_.author_name;
  stored["contextBudget"] = settings_.context_budget;
  write_file_atomically(config_dir_ / "settings.json", stored.dump(2) + "\n", 0600);
}

}  // namespace lectorin
