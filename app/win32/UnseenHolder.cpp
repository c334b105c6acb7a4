#include "app/UnseenHolder.h"

// Windows names no holder of a port to anyone.
std::string UnseenHolderNote(const std::string&, bool) { return {}; }
