#pragma once
// Keeps the API key in the desktop keyring (the Secret Service, through
// libsecret) when one is reachable, so that it is not stored in the clear.
#include <memory>
#include <optional>
#include <string>

namespace lectorin {

class SecretKeeper {
 public:
  virtual ~SecretKeeper() = default;
  // Whether a keyring answers at all; the settings file is the fallback.
  virtual bool available() = 0;
  virtual std::optional<std::string> lookup() = 0;
  virtual bool store(const std::string& secret) = 0;
  virtual void clear() = 0;
};

// The real keyring; unavailable when LECTORIN_NO_KEYRING is set (tests) or
// when no Secret Service answers.
std::unique_ptr<SecretKeeper> make_desktop_keyring();

}  // namespace lectorin
