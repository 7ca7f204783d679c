/*
 * Stores one API key through libsecret's blocking calls, or stands in with a keeper that holds
 * nothing. Store, lookup and clear use the same schema and the same "app" attribute, which is how
 * they all reach the same entry. Keyring errors are logged and turned into an empty or false
 * result instead of being thrown.
 */
#include "settings/secret_keeper.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <iostream>

namespace lectorin {
namespace {

const SecretSchema* api_key_schema() {
  // Static, so the returned pointer stays valid after the call.
  static const SecretSchema schema = {
      "org.lectorin.ApiKey",
      SECRET_SCHEMA_NONE,
      {{"app", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Logs a keyring failure without ever printing the secret itself.
bool report(GError* error, const char* what) {
  // Takes over `error` and frees it; true means there was nothing to report.
  if (!error) return true;
  std::cerr << "[settings] keyring " << what << " failed: " << error->message << std::endl;
  g_error_free(error);
  return false;
}

class DesktopKeyring : public SecretKeeper {
 public:
  bool available() override {
    // The first answer is kept for the life of this object, so a service that starts later is not
    // noticed.
    if (checked_) return available_;
    checked_ = true;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service) g_object_unref(service);
    if (error) g_error_free(error);
    // The reference is already dropped; the pointer is only compared with null.
    available_ = service != nullptr;
    return available_;
  }

  std::optional<std::string> lookup() override {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(api_key_schema(), nullptr, &error, "app", "lectorin", nullptr);
    // A null secret without an error means that no key is stored, which is not logged.
    if (!report(error, "lookup") || !secret) return std::nullopt;
    // Copied, because libsecret's buffer is freed on the next line.
    std::string value = secret;
    secret_password_free(secret);
    return value;
  }

  bool store(const std::string& secret) override {
    GError* error = nullptr;
    secret_password_store_sync(api_key_schema(), SECRET_COLLECTION_DEFAULT, "Lectorin AI service key", secret.c_str(),
                               nullptr, &error, "app", "lectorin", nullptr);
    return report(error, "store");
  }

  void clear() override {
    GError* error = nullptr;
    secret_password_clear_sync(api_key_schema(), nullptr, &error, "app", "lectorin", nullptr);
    report(error, "clear");
  }

 private:
  bool checked_ = false;
  bool available_ = false;
};

// Refusing store() makes the caller keep the key elsewhere.
class NoKeyring : public SecretKeeper {
 public:
  bool available() override { return false; }
  std::optional<std::string> lookup() override { return std::nullopt; }
  bool store(const std::string&) override { return false; }
  void clear() override {}
};

}  // namespace

std::unique_ptr<SecretKeeper> make_desktop_keyring() {
  const char* off = std::getenv("LECTORIN_NO_KEYRING");
  // An empty value counts as unset.
  if (off && *off) return std::make_unique<NoKeyring>();
  return std::make_unique<DesktopKeyring>();
}

}  // namespace lectorin
