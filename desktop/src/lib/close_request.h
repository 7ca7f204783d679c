#pragma once
// Closing the window (or Quit) first asks the page, which may hold unsaved
// text: the shell fires "lectorin:close-requested", and the page answers
// "lectorin:close|proceed" (nothing to keep, or the writer chose) or
// "lectorin:close|wait" (the writer is being asked). A page that says
// neither within the patience closes anyway: a broken page never keeps the
// window open. Main thread only.
#include <glib.h>

#include <chrono>
#include <functional>

namespace lectorin {

class CloseRequest {
 public:
  static constexpr std::chrono::milliseconds kPatience{2000};

  // `ask_page` fires the page's event; `close` ends the application.
  CloseRequest(std::function<void()> ask_page, std::function<void()> close)
      : ask_page_(std::move(ask_page)), close_(std::move(close)) {}
  ~CloseRequest();
  CloseRequest(const CloseRequest&) = delete;
  CloseRequest& operator=(const CloseRequest&) = delete;

  // The writer wants to close: asks the page, and closes when it does not answer in time.
  void request();
  // The page's answers.
  void proceed();
  void wait();

 private:
  static gboolean on_patience_over(gpointer self);
  void stop_timer();

  std::function<void()> ask_page_;
  std::function<void()> close_;
  guint timer_ = 0;
};

}  // namespace lectorin
