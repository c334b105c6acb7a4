/*
 * Hooks the port and packet layers up to this object on construction and unhooks them in reverse
 * order on destruction. The destructor's body runs before handOver_ is destroyed, so the hooks go
 * while their target still exists.
 */
#include "app/qt/PlatformWiring.h"

#include "app/qt/ComSelectForm.h"
#include "app/platform/ExceptionBox.h"
#include "packet/HandOver.h"
#include "port/ComDispatcher.h"
#include "port/ComPort.h"

TPlatformWiring::TPlatformWiring() {
  packet::SetHandOver(&handOver_);
  packet::SetApplicationExceptionHandler(platform::ShowException);
  port::SetWaitHook([this] { handOver_.ServePending(); });
  port::SetUiPoster([this](std::function<void()> job) { handOver_.Post(std::move(job)); });
  port::SetPortPrompt(platform::PromptForPort);
}

TPlatformWiring::~TPlatformWiring() {
  port::SetPortPrompt(nullptr);
  port::SetUiPoster(nullptr);
  port::SetWaitHook(nullptr);
  packet::SetApplicationExceptionHandler(nullptr);
  packet::SetHandOver(nullptr);
}
