#pragma once
// The serial port component: its settings, opening and closing, its users,
// its dispatcher while open, and the port-number helpers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "port/ComDispatcher.h"
#include "port/Component.h"

namespace port {

enum TParity { pNone, pOdd, pEven, pMark, pSpace };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum THWFlowOption { hfOutCTS = 1, hfOutDSR = 2, hfControlDTR = 4, hfControlRTS = 8 };
using THWFlowOptions = unsigned;  // a set of THWFlowOption bits; empty is 0
enum TSWFlowOptions { swfNone, swfReceive, swfTransmit, swfBoth };
enum TTapiMode { tmAuto, tmOn, tmOff };
enum TDeviceLayer { dlWin32 };  // the port is a local serial device
enum TTraceLevel { tlOff, tlOn };

// Codes passed to port users.
inline constexpr int kPortOpened = 0;
inline constexpr int kPortClosing = 1;
inline constexpr int kPortClosed = 2;
// Our own: the port component is being destroyed; users drop their reference.
inline constexpr int kPortDestroying = 3;

class TCustomComPort;
using TPortUserProc = std::function<void(TCustomComPort& port, int code)>;

// Asks the user for a port: returns the chosen number, 0 for "OK" on an
// empty list, or -1 for cancel. The main window installs its dialog here.
using TPortPrompt = std::function<int()>;
void SetPortPrompt(TPortPrompt prompt);

class TCustomComPort : public TComponent {
public:
  explicit TCustomComPort(TComponent* owner);
  ~TCustomComPort() override;

  int Baud() const { return baud_; }
  void SetBaud(int v) { baud_ = v; }
  int DataBits() const { return dataBits_; }
  void SetDataBits(int v) { dataBits_ = v; }
  TParity Parity() const { return parity_; }
  void SetParity(TParity v) { parity_ = v; }
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits v) { stopBits_ = v; }
  THWFlowOptions HWFlowOptions() const { return hwFlow_; }
  void SetHWFlowOptions(THWFlowOptions v) { hwFlow_ = v; }
  TSWFlowOptions SWFlowOptions() const { return swFlow_; }
  void SetSWFlowOptions(TSWFlowOptions v) { swFlow_ = v; }
  bool DTR() const { return dtr_; }
  void SetDTR(bool v) { dtr_ = v; }
  bool RTS() const { return rts_; }
  void SetRTS(bool v) { rts_ = v; }
  int InSize() const { return inSize_; }
  void SetInSize(int v) { inSize_ = v; }
  int OutSize() const { return outSize_; }
  void SetOutSize(int v) { outSize_ = v; }
  bool AutoOpen() const { return autoOpen_; }
  void SetAutoOpen(bool v) { autoOpen_ = v; }
  bool PromptForPort() const { return promptForPort_; }
  void SetPromptForPort(bool v) { promptForPort_ = v; }
  std::uint16_t ComNumber() const { return comNumber_; }
  void SetComNumber(std::uint16_t v) { comNumber_ = v; }
  TTapiMode TapiMode() const { return tapiMode_; }
  void SetTapiMode(TTapiMode v) { tapiMode_ = v; }
  TDeviceLayer DeviceLayer() const { return deviceLayer_; }
  void SetDeviceLayer(TDeviceLayer v) { deviceLayer_ = v; }
  TTraceLevel Tracing() const { return tracing_; }
  void SetTracing(TTraceLevel v) { tracing_ = v; }
  // tlOn switches the dispatcher's log on when the port opens.
  TTraceLevel Logging() const { return logging_; }
  void SetLogging(TTraceLevel v) { logging_ = v; }
  bool RS485Mode() const { return rs485_; }
  void SetRS485Mode(bool v) { rs485_ = v; }

  // While the owner loads, SetOpen(true) only records the wish (Open() reads
  // true) and the port opens in Loaded().
  bool Open() const;
  // True: opens (prompting for a port when ComNumber is 0); raises on failure
  // and leaves the port closed. False: closes and completes before it
  // returns; raises only ECloseInEvent, with the port left open, when called
  // on a thread that one of the port's events is still being delivered on
  // (a notice handler, or a nested loop inside a handed-over event).
  void SetOpen(bool open);

  // Port users, told of opening (last registered first), closing and closed,
  // on the thread that opens or closes, and of the port's destruction
  // (registration order). Adding a user again replaces its procedure; removing
  // one while the port is being destroyed is ignored.
  void AddPortUser(const void* user, TPortUserProc proc);
  void RemovePortUser(const void* user);

  // Present while the port is open.
  TComDispatcher* Dispatcher() const;

  // The clock behind the dispatcher's ticks; the steady clock by default.
  // Taken at the next opening; it must outlive the port's being open.
  void SetClock(const TClock& clock);

  TNotifyEvent OnPortOpen;
  TNotifyEvent OnPortClose;
  // The open device has gone away (unplugged, the other end closed). Raised
  // once per opening on the user-interface thread, through the poster the
  // program installed (SetUiPoster), never while one of the port's events is
  // being delivered on that thread, and never after the port was closed or
  // destroyed. The port is still open: the handler closes it. Without a
  // poster only standard error is told.
  TNotifyEvent OnDeviceGone;

protected:
  void Loaded() override;

  // Back-end hooks: open the device and start feeding the dispatcher (raising
  // on failure, with nothing left acquired); stop feeding it and close the
  // device, waiting for the feeding thread to end. A subclass whose device
  // needs closing calls SetOpen(false) in its own destructor: by the time this
  // class's destructor runs, CloseDevice can no longer be reached.
  virtual void OpenDevice(TComDispatcher& dispatcher) = 0;
  virtual void CloseDevice() noexcept = 0;

private:
  int baud_ = 19200;
  int dataBits_ = 8;
  TParity parity_ = pNone;
  TStopBits stopBits_ = sbOneStopBit;
  THWFlowOptions hwFlow_ = 0;
  TSWFlowOptions swFlow_ = swfNone;
  bool dtr_ = true;
  bool rts_ = true;
  int inSize_ = 4096;
  int outSize_ = 4096;
  bool autoOpen_ = true;
  bool promptForPort_ = true;
  std::uint16_t comNumber_ = 0;
  TTapiMode tapiMode_ = tmAuto;
  TDeviceLayer deviceLayer_ = dlWin32;
  TTraceLevel tracing_ = tlOff;
  TTraceLevel logging_ = tlOff;
  bool rs485_ = false;

  struct TPortUser {
    const void* key;
    TPortUserProc proc;
  };
  // One opening, for the jobs that outlive it.
  struct TOpening {
    TCustomComPort* port;
    bool goneRaised = false;
  };
  static void RaiseDeviceGone(const std::weak_ptr<TOpening>& weak);

  void ChoosePort();
  void Close(bool closeDevice) noexcept;
  void NotifyUsers(int code);

  std::vector<std::shared_ptr<TPortUser>> users_;
  std::unique_ptr<TComDispatcher> dispatcher_;
  std::shared_ptr<TOpening> opening_;
  const TClock* clock_;
  bool open_ = false;
  bool openAfterLoad_ = false;
};

class TSerialDevice;

// The component on a real serial device, through the operating system's back end.
// TapiMode, DeviceLayer, Tracing and RS485Mode are kept as settings; no back
// end has anything to apply them to. InSize and OutSize size the driver's
// queues on Windows; the POSIX kernel sizes its own.
class TComPort final : public TCustomComPort {
public:
  explicit TComPort(TComponent* owner);
  ~TComPort() override;

protected:
  void OpenDevice(TComDispatcher& dispatcher) override;
  void CloseDevice() noexcept override;

private:
  std::unique_ptr<TSerialDevice> device_;
};

// Port numbers.
bool PortExists(std::uint16_t number);
std::string PortDisplayName(std::uint16_t number);  // "COM" and the decimal number
std::string PortDeviceName(std::uint16_t number);   // the device path from the port map

}  // namespace port
