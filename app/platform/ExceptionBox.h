#pragma once
// Where a failure that escapes an event handler ends up: standard error and
// the error box, after which the program goes on.
#include <exception>
#include <functional>

namespace platform {

// Fits the packet layer's application exception handler.
void ShowException(const void* sender, std::exception_ptr error);

// Runs a handler; whatever it throws goes to ShowException.
void RunGuarded(const void* sender, const std::function<void()>& handler);

}  // namespace platform
