#pragma once
// The shell's own words in its dialogs, in the menu's language.
#include "menu_language.h"

namespace lectorin {

struct ShellTexts {
  const char* close;

  // Start-up failed (the details are the crash log's message).
  const char* startup_failure_title;
  const char* startup_failure_heading;

  // The local server ended again and again.
  const char* server_stopped_title;
  const char* server_stopped_heading;
  const char* server_stopped_text;

  // The page's web process crashed again and again.
  const char* page_crashed_title;
  const char* page_crashed_heading;
  const char* page_crashed_text;
  const char* reload;
  const char* quit;

  // The save dialog of a download (an export).
  const char* save_title;
  const char* save;
  const char* cancel;
};

const ShellTexts& shell_texts(MenuLanguage language);

}  // namespace lectorin
