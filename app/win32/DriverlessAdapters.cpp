#include "app/CulpritAdvice.h"

// Windows tells of an adapter without a driver in its Device Manager only.
std::string DriverlessAdapterNote() { return {}; }
