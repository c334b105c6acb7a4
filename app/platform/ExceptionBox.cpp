/*
 * Turns an exception that leaves a handler into text for standard error and the error box.
 */
#include "app/platform/ExceptionBox.h"

#include <iostream>
#include <string>

#include "app/platform/ApplicationTitle.h"
#include "app/platform/MessageBox.h"

namespace platform {
namespace {

std::string MessageOf(std::exception_ptr error) {
  try {
    // A stored exception shows its type only when rethrown and caught.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace

void ShowException(const void* /*sender*/, std::exception_ptr error) {
  const std::string message = MessageOf(error);
  // Comes first, as the box below blocks until it is closed.
  std::cerr << ApplicationTitle() << ": " << message << std::endl;
  ShowMessageBox(mkError, message);
}

void RunGuarded(const void* sender, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowException(sender, std::current_exception());
  }
}

}  // namespace platform
