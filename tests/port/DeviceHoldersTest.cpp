// Other programs holding a device: their lock files, their open descriptors,
// and this program's own lock file while it holds a port.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "port/SerialException.h"
#include "port/posix/LockFile.h"
#include "tests/port/PtyPortFixture.h"
#include "tests/support/OtherProgram.h"

namespace port {
namespace {

// Checks how opening a port treats a device that something else may hold. Helper functions write
// and read lock files directly, and a helper process plays the other program, either by opening
// the terminal or just by being alive while a lock file names it. A living holder must make
// SetOpen throw EAlreadyOpen with its process id and name, whereas a lock without a living owner
// is replaced. The port's own lock must exist exactly while it is open, so most tests look at the
// file both after success and after failure.
std::string BinaryPid(int pid) {
  std::string bytes(sizeof pid, '\0');
  std::memcpy(bytes.data(), &pid, sizeof pid);
  return bytes;
}

// A process id that named a process a moment ago.
pid_t EndedProcess() {
  testsupport::TOtherProgram program;
  const pid_t pid = program.Pid();
  program.End();
  return pid;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST(LockFile, OwnerAsTextOrInTheOldBinaryForm) {
  struct TCase {
    std::string content;
    std::optional<pid_t> owner;
  };
  // Length alone can't tell the two forms apart: "4242" has four characters, as many as the bytes
  // of a 32-bit int, and must be read as text. The value 99999999999 is beyond the 32-bit maximum
  // of 2147483647, so it names no process. Zero and negative values are refused in both forms.
  const TCase cases[] = {
      {"      4242\n", 4242},
      {"4242", 4242},
      {"4242\nplotter\nhost\n", 4242},  // a process id first, more lines after
      {BinaryPid(4242), 4242},
      {BinaryPid(0x0D34), 0x0D34},  // its bytes begin "4\r", a digit and a space
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"plotter", std::nullopt},
      {"42x\n", std::nullopt},
      {"         0\n", std::nullopt},
      {"-4242\n", std::nullopt},
      {"99999999999\n", std::nullopt},
      {BinaryPid(0), std::nullopt},
      {BinaryPid(-7), std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(LockFileOwner(c.content), c.owner) << '"' << c.content << '"';
  // The number is right-aligned in ten columns: six spaces and four digits, then a newline.
  EXPECT_EQ(LockFileText(4242), "      4242\n");
}

TEST_F(PtyPortTest, LockFileIsNamedAfterTheDeviceNodeThatThePathLeadsTo) {
  const std::string node = pty.SlavePath().substr(pty.SlavePath().rfind('/') + 1);
  const std::string link = locks.Path() + "/by-id-link";
  // Programs may reach one device by different paths. The link has to lead to the same lock name
  // as the node itself, or two of them could each take a lock and miss the other's.
  ASSERT_EQ(symlink(pty.SlavePath().c_str(), link.c_str()), 0);
  EXPECT_EQ(LockFilePath("/var/lock", pty.SlavePath()), "/var/lock/LCK.." + node);
  EXPECT_EQ(LockFilePath("/var/lock", link), "/var/lock/LCK.." + node);
  // A path that can't be resolved falls back on its own last part.
  EXPECT_EQ(LockFilePath("/var/lock", "/dev/ttyUSB15"), "/var/lock/LCK..ttyUSB15") << "no such device here";
}

TEST_F(PtyPortTest, OwnLockFileWhileOpenGoneAfterClosingAndAfterAFailedOpening) {
  const std::string lock = LockFilePath(locks.Path(), pty.SlavePath());
  port->SetOpen(true);
  EXPECT_EQ(Contents(lock), LockFileText(getpid()));
  struct stat info {};
  ASSERT_EQ(stat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "every program may read it";

  // A second port in the same process meets the lock too: having the same process id doesn't let
  // it in. Its failed opening must not delete a file that belongs to the first port.
  TComPort second(nullptr);
  second.SetComNumber(kPtyPort);
  EXPECT_THROW(second.SetOpen(true), EAlreadyOpen);
  EXPECT_EQ(Contents(lock), LockFileText(getpid())) << "the refused opener leaves the holder's lock";

  port->SetOpen(false);
  EXPECT_FALSE(Exists(lock));

  // An opening that fails on its settings, here a rate of 12345, must also leave no lock file
  // behind.
  port->SetBaud(12345);
  EXPECT_THROW(port->SetOpen(true), ESetupFailed);
  EXPECT_FALSE(Exists(lock)) << "nothing left acquired";
}

// A terminal program that opened the device without any lock: the refusal
// names it, and comes before the opening, so the line stays as it had it.
TEST_F(PtyPortTest, ProgramHoldingTheDeviceWithoutALockIsNamed) {
  termios cooked{};
  ASSERT_EQ(tcgetattr(pty.MasterFd(), &cooked), 0);
  // Gives the line a recognizable state: line editing on and 9600 baud. The fixture's port would
  // set 4800, so any configuring before the refusal would show in the values read back below.
  cooked.c_lflag |= ICANON | ECHO;
  cfsetspeed(&cooked, B9600);
  ASSERT_EQ(tcsetattr(pty.MasterFd(), TCSANOW, &cooked), 0);
  testsupport::TOtherProgram holder(pty.SlavePath());

  try {
    port->SetOpen(true);
    ADD_FAILURE() << "opened a device that another program holds";
  } catch (const EAlreadyOpen& e) {
    EXPECT_EQ(std::string(e.what()), pty.SlavePath() + ": held by process " + std::to_string(holder.Pid()) + " (sleep)");
    EXPECT_EQ(e.Holder(), "sleep");
  }
  EXPECT_FALSE(port->Open());
  termios after{};
  ASSERT_EQ(tcgetattr(pty.MasterFd(), &after), 0);
  EXPECT_EQ(cfgetispeed(&after), static_cast<speed_t>(B9600));
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_FALSE(Exists(LockFilePath(locks.Path(), pty.SlavePath())));

  holder.End();
  // The same port object opens once the holder has ended; the refusal leaves nothing to reset.
  EXPECT_NO_THROW(port->SetOpen(true));
}

// What the advice for known programs goes by: the holder's name, whatever
// it was started as.
TEST_F(PtyPortTest, HoldersNameIsTheProcesssOwn) {
  testsupport::TOtherProgram holder(pty.SlavePath(), testsupport::TOtherProgram::kNoLock, "ModemManager");
  try {
    port->SetOpen(true);
    ADD_FAILURE() << "opened a device that another program holds";
  } catch (const EAlreadyOpen& e) {
    EXPECT_EQ(e.Holder(), "ModemManager");
    EXPECT_NE(std::string(e.what()).find("(ModemManager)"), std::string::npos) << e.what();
  }
}

TEST_F(PtyPortTest, LockFileOfARunningProgramKeepsThePort) {
  const std::string lock = LockFilePath(locks.Path(), pty.SlavePath());
  // This process is given no device path, so the lock file is the only thing that can cause the
  // refusal. That is why the expected message ends with the lock's path, unlike the one for a
  // holder without a lock.
  testsupport::TOtherProgram running;
  for (const std::string& content : {LockFileText(running.Pid()), BinaryPid(running.Pid())}) {
    WriteFile(lock, content);
    try {
      port->SetOpen(true);
      ADD_FAILURE() << "opened a device locked by a running program";
    } catch (const EAlreadyOpen& e) {
      EXPECT_EQ(std::string(e.what()),
                pty.SlavePath() + ": held by process " + std::to_string(running.Pid()) + " (sleep) (" + lock + ")");
      EXPECT_EQ(e.Holder(), "sleep");
    }
    EXPECT_EQ(Contents(lock), content) << "another program's lock is left alone";
    EXPECT_FALSE(pty.Exclusive()) << "the device was not opened";
  }
}

TEST_F(PtyPortTest, StaleLockFileIsTakenOver) {
  const std::string lock = LockFilePath(locks.Path(), pty.SlavePath());
  const pid_t ended = EndedProcess();
  // Four kinds of lock without a living owner: an ended process in text and in binary form,
  // unreadable text, and an empty file. Each is taken over with a notice and then rewritten with
  // this program's id.
  for (const std::string& content : {LockFileText(ended), BinaryPid(ended), std::string("garbage\n"), std::string()}) {
    SCOPED_TRACE('"' + content + '"');
    WriteFile(lock, content);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(port->SetOpen(true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("taking over the lock file " + lock), std::string::npos) << err;
    EXPECT_EQ(Contents(lock), LockFileText(getpid()));
    port->SetOpen(false);
    EXPECT_FALSE(Exists(lock));
  }
}

TEST_F(PtyPortTest, WithoutAWritableLockFolderThePortOpensAndThatIsSaidOnce) {
  const std::string missing = locks.Path() + "/missing";
  setenv("DOZEDODUR_LOCK_DIR", missing.c_str(), 1);  // the fixture restores it
  testing::internal::CaptureStderr();
  // The second round would repeat the note if it were printed at each opening. The search below
  // restarts one character past the first hit, so it finds only a further copy.
  for (int round = 0; round < 2; ++round) {
    EXPECT_NO_THROW(port->SetOpen(true));
    EXPECT_TRUE(pty.Exclusive()) << "still held for this program alone";
    port->SetOpen(false);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string note = "no lock file can be made in " + missing;
  const auto first = err.find(note);
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(note, first + 1), std::string::npos) << "said more than once: " << err;
}

// This program probes ports (to list them) while it opens another: its own
// probe is never taken for a holder.
TEST_F(PtyPortTest, OwnProbeIsNoHolder) {
  // Shared by two threads, hence atomic. It must be set before the join, since the prober loops
  // until it sees it.
  std::atomic<bool> stop{false};
  std::thread prober([&] {
    while (!stop) PortExists(kPtyPort);
  });
  int refused = 0;
  // The clash depends on timing, so one opening would prove little; 200 rounds give the prober
  // many chances to have the device open at the wrong moment. Refusals are counted, not thrown out
  // of the loop, so the thread is still joined.
  for (int round = 0; round < 200; ++round) {
    try {
      port->SetOpen(true);
      port->SetOpen(false);
    } catch (const EAlreadyOpen&) {
      ++refused;
    }
  }
  stop = true;
  prober.join();
  EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace port
