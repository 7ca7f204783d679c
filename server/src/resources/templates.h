#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace lectorin {

// The built-in document templates, in the order the template picker shows them.
const nlohmann::json& all_templates();
// The template with that id, or nullptr.
const nlohmann::json* find_template(const std::string& id);
// A document whose template is unknown is treated as a novel.
const nlohmann::json& template_or_novel(const std::string& id);
bool template_has_attachment(const nlohmann::json& tmpl, const std::string& type);

}  // namespace lectorin
