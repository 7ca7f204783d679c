#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "ai/ai_gateway.h"
#include "api/fields.h"
#include "api/messages.h"
#include "settings/settings_store.h"
#include "storage/data_service.h"

namespace lectorin {

struct ActionContext {
  DataService& data;
  SettingsStore& settings;
  AiGateway& ai;
  Language language;
};

using ActionHandler = std::function<nlohmann::json(ActionContext&, const Fields&)>;

// Every JSON call action, by name. Streams and downloads are served apart.
const std::map<std::string, ActionHandler>& action_table();

}  // namespace lectorin
