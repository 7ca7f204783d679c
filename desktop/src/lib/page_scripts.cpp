/*
 * Builds the JavaScript that gives a page its invoke function and routes new-window link clicks
 * through it. The script is a fixed template whose two placeholders are filled with the origin and
 * the token. In the page it stops early in a subframe, on another origin or without the message
 * channel. Otherwise a command travels as one JSON text holding the token, the command and its
 * arguments, and the caller gets a promise.
 */
#include "page_scripts.h"

#include <nlohmann/json.hpp>

namespace lectorin {
namespace {

// @ORIGIN@ and @TOKEN@ are replaced by JSON strings.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  var origin = @ORIGIN@;
  var token = @TOKEN@;
  if (window.top !== window || window.location.origin !== origin) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.lectorinShell;
  if (!channel) return;
  // Bound now, before any page script runs, so the page cannot redirect it.
  var post = channel.postMessage.bind(channel);

  function invoke(command, args) {
    var message;
    try {
      message = JSON.stringify({ token: token, command: String(command), args: args === undefined ? null : args });
    } catch (error) {
      return Promise.reject(error);
    }
    return post(message).catch(function (error) {
      throw error instanceof Error ? error : new Error(String(error));
    });
  }

  Object.defineProperty(window, 'lectorinShell', {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false,
    configurable: false,
    writable: false
  });

  // Link-click interception: links that would open a new window go to the
  // desktop's default handler instead.
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length && !link; i++) {
      if (path[i] instanceof HTMLAnchorElement || path[i] instanceof HTMLAreaElement) link = path[i];
    }
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var scheme;
    try {
      scheme = new URL(link.href).protocol;
    } catch (error) {
      return;
    }
    if (schemes.indexOf(scheme) < 0) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', { url: link.href }).catch(function (error) {
      console.error('[opener] open_url failed', error);
    });
  });
})();
)JS";

// Replaces the first occurrence only. The placeholder must be present: find would otherwise give
// npos, and std::string::replace throws std::out_of_range for it.
void replace(std::string& text, std::string_view placeholder, const std::string& value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string page_bridge_script(std::string_view origin, std::string_view token) {
  std::string script(kTemplate);
  // dump() supplies the quotes and escapes, which is why the placeholder stands unquoted in the
  // template. The script compares this text with window.location.origin by ===, so another
  // spelling of the same origin does not match.
  replace(script, "@ORIGIN@", nlohmann::json(std::string(origin)).dump());
  replace(script, "@TOKEN@", nlohmann::json(std::string(token)).dump());
  return script;
}

}  // namespace lectorin
