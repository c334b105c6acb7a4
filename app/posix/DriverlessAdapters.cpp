/*
 * Feeds the port layer's list of driverless adapters to the other overload.
 */
#include "app/CulpritAdvice.h"
#include "port/posix/UsbAdapters.h"

std::string DriverlessAdapterNote() { return DriverlessAdapterNote(port::DriverlessSerialAdapters()); }
