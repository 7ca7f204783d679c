#pragma once
#include <httplib.h>

#include <memory>
#include <string>

namespace lectorin {

// Sets the reply body so that it is sent as it is. cpp-httplib would
// otherwise compress every reply the client accepts compressed, with brotli
// at its slowest setting: close to a second for a large script, all wasted
// on a loopback connection. A body with a known length from a content
// provider is never compressed.
inline void set_plain_body(httplib::Response& response, std::string body, const std::string& content_type) {
  auto shared = std::make_shared<std::string>(std::move(body));
  response.set_content_provider(shared->size(), content_type,
                                [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                  return sink.write(shared->data() + offset, length);
                                });
}

}  // namespace lectorin
