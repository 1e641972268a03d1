// The serial port meter, against given UART registers: which ports the
// selection makes meters for, how the base is found, which I/O ports are
// asked for and read, and how the two registers become the 16 bits.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "meters/serialmeter.h"
#include "source/kernel/procsource.h"
#include "source/kernel/serialport.h"
#include "source/kernel/serialport.h"

#include <map>
#include <memory>
#include <string>
#include <cerrno>
#include <vector>

namespace {

// Registers and driver answers given by the test; records every access.
class FakePorts : public PortAccess {
public:
  std::map<std::string, unsigned short> bases = {{"/dev/ttyS0", 0x3f8},
                                                 {"/dev/ttyS1", 0x2f8}};
  BaseResult answer = BASE_OK;
  int grants = 1000; // requests granted before the first refusal
  std::map<unsigned short, unsigned char> regs;
  std::vector<std::string> devices;
  std::vector<unsigned short> requested, reads;

  BaseResult portBase(const char *file, unsigned short *base) override {
    devices.push_back(file);
    if (answer == BASE_OK)
      *base = bases[file];
    return answer;
  }
  int reason = 0; // the errno a refusal gives
  bool request(unsigned short port) override {
    requested.push_back(port);
    return grants-- > 0;
  }
  int refusal() const override { return reason; }
  unsigned char read(unsigned short port) override {
    reads.push_back(port);
    return regs[port];
  }
  void forget() { devices.clear(), requested.clear(), reads.clear(); }
};

FakePorts &fake() {
  static FakePorts ports;
  return ports;
}

// One application for the whole program (the resource merge happens once
// per process), made by the real meter selection on the fake ports.
Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    replaceSystemPorts(&fake());
    return vk::newInProcessApp(
        {"-load", "-cpu", "-swap", "-page", "-int", "-wireless", "-xrm",
         "*serial0: true", "-xrm", "*serial1: True", "-xrm", "*serial2: yes",
         "-xrm", "*serial3: 3e8", "-xrm", "*serial4: 0x2E8"});
  }();
  return app;
}

class SerialView : public SerialMeter {
public:
  using SerialMeter::SerialMeter;
  unsigned long onPixel() const { return onpixel_; }
  unsigned long offPixel() const { return offpixel_; }
};

class Serial : public testing::Test {
protected:
  void SetUp() override {
    app_ = application();
    app_->done(0);
    ports_ = FakePorts();
  }
  void TearDown() override { app_->done(0); }

  // A meter on a source of its own that reads the test's ports.
  std::unique_ptr<SerialView> make(SerialMeter::Device d) {
    sources_.emplace_back(new ProcSource);
    sources_.back()->usePorts(ports_);
    std::unique_ptr<SerialView> m(new SerialView(app_, *sources_.back(), d));
    vk::placeMeter(*m);
    return m;
  }

  Vorkell *app_ = nullptr;
  FakePorts ports_;
  std::vector<std::unique_ptr<ProcSource>> sources_;
};

TEST_F(Serial, NamesTitlesAndDeviceFilesOfTheTenPorts) {
  auto m = make(SerialMeter::S1);
  for (int d = 0; d < SerialMeter::DEVICES; d++) {
    SerialMeter::Device dev = SerialMeter::Device(d);
    std::string n = std::to_string(d);
    EXPECT_EQ(m->getTitle(dev), "ttyS" + n);
    EXPECT_EQ(SerialMeter::getResourceName(dev), "serial" + n);
    EXPECT_EQ(SerialMeter::getDeviceFile(dev), "/dev/ttyS" + n);
  }
}

// "true" in any case enables a port; "yes" or a port address does not.
TEST_F(Serial, TheSelectionMakesAMeterForEachPortThatIsTrue) {
  std::vector<std::string> titles;
  for (int i = 1; i <= app_->meterCount(); i++)
    titles.push_back(app_->meter(i)->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"MEM", "ttyS0", "ttyS1"}));
  EXPECT_EQ(fake().devices, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1"}));
  EXPECT_EQ(fake().requested,
            (std::vector<unsigned short>{0x3fd, 0x3fe, 0x2fd, 0x2fe}));
}

TEST_F(Serial, IsMadeFromItsResources) {
  auto m = make(SerialMeter::S1);
  EXPECT_STREQ(m->name(), "Meter");
  EXPECT_STREQ(m->title(), "ttyS1");
  EXPECT_STREQ(m->legend(), "LSR bits(0-7), MSR bits(0-7)");
  EXPECT_EQ(m->numbits(), 16);
  EXPECT_EQ(m->priority(), 1);
  EXPECT_EQ(m->onPixel(), app_->allocColor("red"));
  EXPECT_EQ(m->offPixel(), app_->allocColor("blue"));
  EXPECT_TRUE(m->hasAccess());
  EXPECT_FALSE(app_->done());
}

TEST_F(Serial, TheBaseComesFromTheDeviceAndNamesTheTwoRegisterPorts) {
  auto m = make(SerialMeter::S1);
  EXPECT_EQ(ports_.devices, std::vector<std::string>{"/dev/ttyS1"});
  EXPECT_EQ(m->portBase(), 0x2f8);
  EXPECT_EQ(ports_.requested, (std::vector<unsigned short>{0x2fd, 0x2fe}));
  m->checkevent();
  EXPECT_EQ(ports_.reads, (std::vector<unsigned short>{0x2fd, 0x2fe}));
}

TEST_F(Serial, AValueOtherThanTrueIsTheBaseInHexadecimal) {
  auto a = make(SerialMeter::S3);
  auto b = make(SerialMeter::S4);
  EXPECT_EQ(a->portBase(), 0x3e8);
  EXPECT_EQ(b->portBase(), 0x2e8);
  EXPECT_TRUE(ports_.devices.empty());
  EXPECT_EQ(ports_.requested,
            (std::vector<unsigned short>{0x3ed, 0x3ee, 0x2ed, 0x2ee}));
}

struct BitsCase {
  unsigned char lsr, msr;
  std::vector<int> on;
};

class SerialBits : public Serial, public testing::WithParamInterface<BitsCase> {};

TEST_P(SerialBits, LsrGivesBits0To7AndMsrBits8To15) {
  const BitsCase &c = GetParam();
  auto m = make(SerialMeter::S1);
  ports_.regs[0x2fd] = c.lsr;
  ports_.regs[0x2fe] = c.msr;
  m->checkevent();
  std::vector<int> on;
  for (int i = 0; i < 16; i++)
    if (m->bit(i))
      on.push_back(i);
  EXPECT_EQ(on, c.on);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, SerialBits,
    testing::Values(BitsCase{0x60, 0xb0, {5, 6, 12, 13, 15}},
                    BitsCase{0x00, 0x00, {}},
                    BitsCase{0x01, 0x80, {0, 15}},
                    BitsCase{0xff, 0xff, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                          12, 13, 14, 15}}));

TEST_F(Serial, TheBitsFollowEverySample) {
  auto m = make(SerialMeter::S1);
  ports_.regs[0x2fe] = 0xb0;
  m->checkevent();
  EXPECT_TRUE(m->bit(15));
  ports_.regs[0x2fe] = 0x00;
  m->checkevent();
  EXPECT_FALSE(m->bit(15));
}

struct RefusalCase {
  int grants;
  std::vector<unsigned short> requested;
};

class SerialRefused : public Serial, public testing::WithParamInterface<RefusalCase> {};

// Without port access the program stops before sampling; the second port
// is not asked for once the first is refused.
TEST_P(SerialRefused, WithoutPortAccessTheProgramStops) {
  const RefusalCase &c = GetParam();
  ports_.grants = c.grants;
  testing::internal::CaptureStderr();
  auto m = make(SerialMeter::S1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "SerialMeter::SerialMeter() : vorkell must be suid root to use the "
            "serial meter.\n");
  EXPECT_TRUE(app_->done());
  EXPECT_FALSE(m->hasAccess());
  EXPECT_EQ(ports_.requested, c.requested);
  m->checkevent(); // reads nothing: without access a read would kill us
  EXPECT_TRUE(ports_.reads.empty());
}

INSTANTIATE_TEST_SUITE_P(Ports, SerialRefused,
                         testing::Values(RefusalCase{0, {0x2fd}},
                                         RefusalCase{1, {0x2fd, 0x2fe}}));

// The reason the kernel gives decides the message: a missing right is
// what suid root cures; a kernel without port I/O (ENOSYS, to root too) is
// named as the system names it.
TEST_F(Serial, ARefusalSaysWhyWhenTheRightIsNotWhatIsMissing) {
  const std::string suid = "SerialMeter::SerialMeter() : vorkell must be suid "
                           "root to use the serial meter.\n";
  const struct {
    int reason;
    std::string err;
  } cases[] = {
      {ENOSYS, "vorkell: ioperm: Function not implemented\n"},
      {EINVAL, "vorkell: ioperm: Invalid argument\n"},
      {EPERM, suid},
      {0, suid},
  };
  for (const auto &c : cases) {
    ports_ = FakePorts();
    ports_.grants = 0;
    ports_.reason = c.reason;
    app_->done(0);
    testing::internal::CaptureStderr();
    auto m = make(SerialMeter::S1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.reason;
    EXPECT_TRUE(app_->done()) << c.reason;
    EXPECT_FALSE(m->hasAccess()) << c.reason;
  }
}

TEST_F(Serial, ADeviceThatCannotBeOpenedEndsTheProgram) {
  ports_.answer = PortAccess::BASE_NO_DEVICE;
  EXPECT_EXIT(make(SerialMeter::S1), testing::ExitedWithCode(1),
              "^SerialMeter::SerialMeter\\(\\) : failed to open /dev/ttyS1\\.\n$");
}

TEST_F(Serial, APortWithoutASerialDriverEndsTheProgram) {
  ports_.answer = PortAccess::BASE_NOT_SERIAL;
  EXPECT_EXIT(make(SerialMeter::S1), testing::ExitedWithCode(1),
              "^Failed to detect port base for /dev/ttyS1\n$");
}

// The driver gives 0 for a UART it has no I/O port for; ports 5 and 6 are
// then the DMA controller's, so this is no base found either.
TEST_F(Serial, ABaseOfZeroIsNoBaseFound) {
  ports_.bases["/dev/ttyS1"] = 0;
  EXPECT_EXIT(make(SerialMeter::S1), testing::ExitedWithCode(1),
              "^Failed to detect port base for /dev/ttyS1\n$");
}

} // namespace
