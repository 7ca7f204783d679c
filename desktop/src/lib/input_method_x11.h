#pragma once
// Applies the input-method choice of input_method.h to GTK; call after the
// toolkit is initialised and before any window exists.

namespace lectorin {

void keep_input_method_drawing();

}  // namespace lectorin
