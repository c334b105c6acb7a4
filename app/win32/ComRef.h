#pragma once
// One reference of a system (COM) object, and a failed call turned into an
// exception that names what failed.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace win32 {

template <typename T>
class TComRef {
public:
  TComRef() = default;
  ~TComRef() {
    if (p_ != nullptr) p_->Release();
  }
  TComRef(const TComRef&) = delete;
  TComRef& operator=(const TComRef&) = delete;
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

private:
  T* p_ = nullptr;
};

// Throws std::runtime_error "<subject>: <step> failed (0x8007000E)".
inline void CheckCom(HRESULT result, const std::string& subject, const char* step) {
  if (SUCCEEDED(result)) return;
  char code[16];
  wsprintfA(code, "%08lX", static_cast<unsigned long>(result));
  throw std::runtime_error(subject + ": " + step + " failed (0x" + code + ")");
}

}  // namespace win32
