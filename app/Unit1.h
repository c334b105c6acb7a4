#pragma once
// The main window: the port selector, the instructions and the baud-rate
// check, written once for every toolkit. Its handlers are named after the
// component and the event.
#include <memory>
#include <optional>
#include <string>

#include "app/FormWindow.h"
#include "app/healthview/HealthSession.h"
#include "app/listening/CheckPort.h"
#include "packet/DataPacket.h"
#include "port/ComPort.h"
#include "port/Component.h"

namespace platform {
class TTimer;
}

class TForm1 final {
public:
  // Creates the controls and components, then runs FormCreate, which shows
  // the window and the instruction box and opens the first port.
  TForm1();
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The controls, from the toolkit.
  TFormWindow& Window() { return *window_; }

  // The port chosen in the selector, whether or not it opened; none while
  // no port exists.
  std::optional<listening::TCheckPort> ChosenPort() const;
  // For the receiver health window: ComPort1 closed while the health window
  // wants its port, and opened again after, so that the program never finds
  // its own port busy.
  healthview::TPortLender PortLender();

  // Non-visual components, owned by components_ and created in this order.
  port::TComPort* ComPort1;
  packet::TDataPacket* DataPacket_Baud;
  platform::TTimer* Timer1;
  packet::TDataPacket* DataPacket_GPRMC;

  void FormCreate(const void* sender);
  void ComboBox1Change(const void* sender);
  void DataPacket_BaudStringPacket(port::TComponent* sender, const std::string& data);
  void DataPacket_GPRMCStringPacket(port::TComponent* sender, const std::string& data);
  void Timer1Timer(port::TComponent* sender);
  // The open port's device went away (an adapter unplugged).
  void ComPort1DeviceGone(port::TComponent* sender);
  // A detector that timed out switches itself off; without these it would
  // stay off for good and every later check would give a wrong verdict.
  void DataPacket_BaudTimeout(port::TComponent* sender);
  void DataPacket_GPRMCTimeout(port::TComponent* sender);

private:
  void LoadComponents();
  packet::TDataPacket* NewLineDetector(const char* name, const char* startString);
  void OpenPortOrWarn();
  void ShowVerdict(const std::string& text);

  std::unique_ptr<TFormWindow> window_;
  bool portLent_ = false;
  std::unique_ptr<port::TComponent> components_;
};

// The one main window, set before its creation code runs.
extern TForm1* Form1;
