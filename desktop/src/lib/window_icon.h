#pragma once
// The default window icon, a 32 × 32 image compiled into the executable.

namespace lectorin {

void set_default_window_icon();

}  // namespace lectorin
