#include "close_request.h"

#include <cstdio>

namespace lectorin {

CloseRequest::~CloseRequest() { stop_timer(); }

void CloseRequest::request() {
  // Asked again while the writer decides: the page may have been cancelled meanwhile.
  stop_timer();
  timer_ = g_timeout_add(static_cast<guint>(kPatience.count()), on_patience_over, this);
  ask_page_();
}

void CloseRequest::proceed() {
  stop_timer();
  close_();
}

void CloseRequest::wait() { stop_timer(); }

gboolean CloseRequest::on_patience_over(gpointer self) {
  auto* request = static_cast<CloseRequest*>(self);
  request->timer_ = 0;
  std::fprintf(stderr, "[lectorin] the page did not answer the close request; closing\n");
  request->close_();
  return G_SOURCE_REMOVE;
}

void CloseRequest::stop_timer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

}  // namespace lectorin
