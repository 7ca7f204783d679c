// lectorin: the desktop shell. It reads no command line.
#include "app.h"

int main() { return lectorin::run(); }
