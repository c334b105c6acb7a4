#pragma once
// What the packet tests share: a port without a device fed by plain calls, a
// hand-over that treats the test's thread as the user-interface thread, and
// a form with the main window's two detectors.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "packet/DataPacket.h"
#include "packet/HandOver.h"
#include "packet/PacketManager.h"
#include "port/Clock.h"
#include "port/ComPort.h"
#include "port/SerialException.h"

namespace packettest {

// The receiver's power-up sentence at 38400 baud.
inline const std::string kPais = "!PAIS,BAUD,38400\r\n";

// A port whose device is the test: bytes go in through Feed. A test that runs
// a feeding thread of its own stops it in StopFeeding, which closing calls.
// With failToOpen set, opening fails as for a device that is not there.
class TFakePort final : public port::TCustomComPort {
public:
  explicit TFakePort(port::TComponent* owner) : port::TCustomComPort(owner) { SetComNumber(1); }
  ~TFakePort() override {
    BeginDestroy();
    SetOpen(false);
  }
  std::function<void()> StopFeeding;
  bool failToOpen = false;

protected:
  void OpenDevice(port::TComDispatcher&) override {
    if (failToOpen) throw port::EOpenFailed("COM1: the test's device is not there");
  }
  void CloseDevice() noexcept override {
    if (StopFeeding) StopFeeding();
  }
};

// Receives bytes in batches of at most the ring's size, one pass each.
void Feed(port::TCustomComPort& p, std::string_view bytes);
// One pass with nothing received: expired timer triggers fire.
void Pass(port::TCustomComPort& p);

class TTestHandOver final : public packet::THandOver {
public:
  TTestHandOver();
  ~TTestHandOver() override;

  bool InUiThread() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  void ServePending() override;

  // Runs the posted jobs; returns how many ran.
  int RunPosted();
  int PostCount() const;
  int WaitingSynchronize() const;
  // Runs on this thread after each handed-over job, before the dispatcher
  // thread that waits for the job is let go.
  std::function<void()> afterJob;
  // Serves hand-overs until done() is true; false after a generous deadline.
  bool WaitFor(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(60));

private:
  struct TJob {
    std::function<void()> fn;
    bool done = false;
  };
  const std::thread::id ui_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<TJob>> waiting_;
  std::deque<std::function<void()>> posted_;
  int postCount_ = 0;
};

struct TEvent {
  std::string detector;
  std::string kind;  // "packet" (OnStringPacket), "timeout"
  std::string data;
  bool operator==(const TEvent&) const = default;
};

// The main window's detector settings.
void ConfigureMainDetector(packet::TDataPacket& d, const std::string& startString);

// A form that owns a fake port and detectors, with every event recorded.
class TForm {
public:
  TForm();
  ~TForm();
  // A detector bound to the port, named and recorded, not yet enabled.
  packet::TDataPacket* AddDetector(const std::string& name);
  // The main window's pair, enabled: "baud" first, then "gprmc".
  void AddMainDetectors();
  packet::TDataPacketManager* Manager() const;

  port::TManualClock clock;
  port::TComponent owner{nullptr};
  TFakePort* port;
  packet::TDataPacket* baud = nullptr;
  packet::TDataPacket* gprmc = nullptr;
  std::vector<TEvent> events;
};

}  // namespace packettest
