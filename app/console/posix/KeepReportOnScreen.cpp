#include "app/console/KeepReportOnScreen.h"

namespace console {

// A terminal outlives the programs run in it.
int KeepReportOnScreen(const std::function<int()>& check) { return check(); }

}  // namespace console
