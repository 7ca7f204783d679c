#pragma once
// Asks the writer's AI service, before any review, whether it answers and
// which models it offers: the settings dialog's "test connection" and "load
// models". Failures are the ApiErrors "ai.chat" answers with.
#include <nlohmann/json.hpp>

#include "settings/settings_store.h"

namespace lectorin {

// Sends the smallest chat request (one word) and answers {model, elapsedMs}
// as soon as the service starts answering, without waiting for the rest.
nlohmann::json test_connection(const Settings& settings);

// The ids of the service's GET {base}/models (OpenAI's {data: [{id}]}),
// sorted, as {models}.
nlohmann::json list_models(const Settings& settings);

}  // namespace lectorin
