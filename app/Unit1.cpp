#include "app/Unit1.h"

#include <algorithm>
#include <iostream>

#include "app/OpenFailureNote.h"
#include "app/check/BaudCheck.h"
#include "app/platform/Beep.h"
#include "app/platform/ExceptionBox.h"
#include "app/platform/MessageBox.h"
#include "app/platform/ScreenCursor.h"
#include "app/platform/Timer.h"

using platform::TTimer;

TForm1* Form1 = nullptr;

namespace {

constexpr std::uint16_t kFirstPort = 1;
constexpr std::uint16_t kLastPort = 50;

const char* const kInstructions =
    "1.\tConnect the Tarnel to the serial port\r\nof your computer.\r\n"
    "White cable to pin 2 of the SUB-D9 connector.\r\n"
    "Green cable to pin 5 of the SUB-D9 connector.\r\n"
    "2.\tChoose the correct COM port\r\n"
    "3.\tTurn on the supply voltage of the Tarnel\r\n"
    "4.\tRead the result\r\n\nThat it is.";
const char* const kPortNotAvailable = "COM-Port not available. Choose another.";

}  // namespace

TForm1::TForm1() {
  Form1 = this;
  window_ = NewFormWindow(*this);
  LoadComponents();
  platform::RunGuarded(this, [this] { FormCreate(this); });
}

TForm1::~TForm1() {
  // The window's handlers must not run while it is going away: a detector's
  // event that is waiting when its port closes would reach a half-destroyed
  // window.
  DataPacket_Baud->OnStringPacket = nullptr;
  DataPacket_Baud->OnTimeout = nullptr;
  DataPacket_GPRMC->OnStringPacket = nullptr;
  DataPacket_GPRMC->OnTimeout = nullptr;
  Timer1->OnTimer = nullptr;
  ComPort1->OnDeviceGone = nullptr;
  // The window and its controls go first, then the components, newest
  // first: both detectors are gone before the port closes.
  window_.reset();
  components_.reset();
  if (Form1 == this) Form1 = nullptr;
}

// Both detectors watch ComPort1 for whole lines that begin with their start
// string.
packet::TDataPacket* TForm1::NewLineDetector(const char* name, const char* startString) {
  auto* detector = new packet::TDataPacket(components_.get());
  check::SetUpLineDetector(*detector, name, startString, ComPort1);
  return detector;
}

void TForm1::LoadComponents() {
  components_ = std::make_unique<port::TComponent>(nullptr);
  components_->BeginLoad();

  ComPort1 = new port::TComPort(components_.get());
  ComPort1->SetName("ComPort1");
  ComPort1->SetBaud(check::kPortBaud);
  ComPort1->SetAutoOpen(false);
  ComPort1->OnDeviceGone = [this](port::TComponent* s) { ComPort1DeviceGone(s); };

  DataPacket_Baud = NewLineDetector("DataPacket_Baud", check::kBaudLineStart);
  DataPacket_Baud->OnStringPacket = [this](port::TComponent* s, const std::string& d) {
    DataPacket_BaudStringPacket(s, d);
  };
  DataPacket_Baud->OnTimeout = [this](port::TComponent* s) { DataPacket_BaudTimeout(s); };

  Timer1 = new TTimer(components_.get());
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(check::kVerdictIntervalMs);
  Timer1->OnTimer = [this](port::TComponent* s) { Timer1Timer(s); };

  DataPacket_GPRMC = NewLineDetector("DataPacket_GPRMC", check::kRmcLineStart);
  DataPacket_GPRMC->OnStringPacket = [this](port::TComponent* s, const std::string& d) {
    DataPacket_GPRMCStringPacket(s, d);
  };
  DataPacket_GPRMC->OnTimeout = [this](port::TComponent* s) { DataPacket_GPRMCTimeout(s); };

  components_->EndLoad();
}

void TForm1::FormCreate(const void* /*sender*/) {
  window_->ShowCentred();

  platform::ShowMessageBox(platform::mkInformation, kInstructions);

  // Every number is probed, also after the first port has been found.
  bool found = false;
  for (std::uint16_t n = kFirstPort; n <= kLastPort; ++n) {
    if (!port::PortExists(n)) continue;
    window_->AddPortEntry(port::PortDisplayName(n));
    if (found) continue;
    found = true;
    ComPort1->SetComNumber(n);
    window_->SelectEntry(0);
  }
  OpenPortOrWarn();
}

void TForm1::ComboBox1Change(const void* /*sender*/) {
  ComPort1->SetOpen(false);
  // Exact match only: no trimming, no case folding, no leading zeros.
  const std::string text = window_->SelectorText();
  for (std::uint16_t n = kFirstPort; n <= kLastPort; ++n) {
    if (port::PortDisplayName(n) == text) ComPort1->SetComNumber(n);
  }
  OpenPortOrWarn();
}

std::optional<listening::TCheckPort> TForm1::ChosenPort() const {
  const std::uint16_t n = ComPort1->ComNumber();
  if (n == 0 || !port::PortExists(n)) return std::nullopt;
  return listening::TCheckPort{n, port::PortDisplayName(n), port::PortDeviceName(n)};
}

healthview::TPortLender TForm1::PortLender() {
  return {[this](const std::vector<std::uint16_t>& wanted) {
            if (!ComPort1->Open() || std::find(wanted.begin(), wanted.end(), ComPort1->ComNumber()) == wanted.end())
              return;
            ComPort1->SetOpen(false);
            portLent_ = true;
          },
          [this] {
            if (!portLent_) return;
            portLent_ = false;
            OpenPortOrWarn();
          }};
}

void TForm1::OpenPortOrWarn() {
  try {
    ComPort1->SetOpen(true);
  } catch (...) {
    // The user gets one plain warning; the reason goes to standard error.
    std::cerr << OpenFailureNote(ComPort1->ComNumber(), std::current_exception()) << std::endl;
    platform::ShowMessageBox(platform::mkWarning, kPortNotAvailable);
  }
}

// Closed, so that picking or typing the port again opens it as soon as the
// device is back; a check under way goes on to its own end.
void TForm1::ComPort1DeviceGone(port::TComponent* /*sender*/) {
  ComPort1->SetOpen(false);
  platform::ShowMessageBox(platform::mkWarning, kPortNotAvailable);
}

void TForm1::DataPacket_BaudStringPacket(port::TComponent* /*sender*/, const std::string& /*data*/) {
  platform::SetScreenCursor(platform::crHourGlass);
  Timer1->SetEnabled(true);
}

void TForm1::DataPacket_GPRMCStringPacket(port::TComponent* /*sender*/, const std::string& /*data*/) {
  ShowVerdict(check::kVerdict4800);
}

void TForm1::Timer1Timer(port::TComponent* /*sender*/) { ShowVerdict(check::kVerdict38400); }

void TForm1::ShowVerdict(const std::string& text) {
  // Normal cursor and timer stopped before the box opens.
  platform::SetScreenCursor(platform::crDefault);
  platform::MessageBeep(platform::kSimpleBeep);
  Timer1->SetEnabled(false);
  platform::ShowMessageBox(platform::mkInformation, text);
}

void TForm1::DataPacket_BaudTimeout(port::TComponent* /*sender*/) {
  std::cerr << "DataPacket_Baud: a line began but did not end in time; watching for the next one" << std::endl;
  DataPacket_Baud->SetEnabled(true);
}

void TForm1::DataPacket_GPRMCTimeout(port::TComponent* /*sender*/) {
  std::cerr << "DataPacket_GPRMC: a line began but did not end in time; watching for the next one" << std::endl;
  DataPacket_GPRMC->SetEnabled(true);
}
