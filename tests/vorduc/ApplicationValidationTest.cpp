// The parameter checks of the application: the values written, and the lines for values that read back otherwise.
#include "ModuleFixture.h"

#include "vorduc/Application.h"

#include <gmock/gmock.h>

#include <string>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::Application;
using ::testing::ElementsAre;

// Runs the application's parameter checks against a scripted module and compares both the messages
// sent and the lines on standard error. Each check reads the current values, writes its own, and
// reads again, so a test must queue its answers in exactly that order. A value that reads back
// otherwise gives one line, and a second one if it also equals the value from before the write.
class ApplicationValidationTest : public ModuleFixture
{
protected:
    // The module answers from the queue only.
    Module& Scripted()
    {
        Module& m = Make();
        usb->autoAnswer = false;
        return m;
    }

    // Runs `check` and gives its standard error.
    template <typename Check>
    std::string ErrorOf(Check check)
    {
        ::testing::internal::CaptureStderr();
        check();
        return ::testing::internal::GetCapturedStderr();
    }

    // No arguments are parsed here, so the values written are the ones a new Application holds.
    Application application;
};

TEST_F(ApplicationValidationTest, DebounceNamesEachValueReadBackOtherwise)
{
    // Times are two bytes, low byte first: 0x2C, 0x01 is 300 and 0x20, 0x01 is 288.
    Module& m = Scripted();
    // Before: jog 300/4, lever 288/10; after: jog 80/11, lever 288/9.
    usb->Queue(Bytes{6, 6, 6, 0x2C, 0x01, 4, 0x20, 0x01, 10});
    // The second number is that of the command being acknowledged, here the write {6, 0, ...}.
    usb->Queue(FakeModuleUsb::Ack(6, 0));
    usb->Queue(Bytes{6, 6, 6, 80, 0, 11, 0x20, 0x01, 9});
    // Only the lever span differs, 9 for the 10 written. It was 10 before, so no "same than
    // before" line follows.
    EXPECT_EQ("spanTbar false : 9 in place of : 10\n", ErrorOf([&] { application.DebounceValidation(m); }));
    EXPECT_THAT(usb->Sent(), ElementsAre(Bytes{6, 6, 0}, Bytes{6, 0, 7, 80, 0, 11, 0x20, 0x01, 10, 0},
                                         Bytes{6, 6, 0}));
}

TEST_F(ApplicationValidationTest, DebounceUnchangedSaysSoForEachValue)
{
    Module& m = Scripted();
    // None of 1, 2, 3, 4 equals a written value, so all four give both lines.
    const Bytes same{6, 6, 6, 1, 0, 2, 3, 0, 4};
    usb->Queue(same);
    usb->Queue(FakeModuleUsb::Ack(6, 0));
    usb->Queue(same);
    EXPECT_EQ("timeJog false : 1 in place of : 80\ntimeJog same than before set\n"
              "spanJog false : 2 in place of : 11\nspanJog same than before set\n"
              "timeTbar false : 3 in place of : 288\ntimeTbar same than before set\n"
              "spanTbar false : 4 in place of : 10\nspanTbar same than before set\n",
              ErrorOf([&] { application.DebounceValidation(m); }));
}

TEST_F(ApplicationValidationTest, PrescaleWritesStoresAndCompares)
{
    Module& m = Scripted();
    usb->Queue(Bytes{6, 7, 3, 0, 10, 7});
    usb->Queue(FakeModuleUsb::Ack(6, 1));
    // Acknowledges the separate {6, 4, 0} request, sent between the write and the second reading.
    usb->Queue(FakeModuleUsb::Ack(6, 4));
    usb->Queue(Bytes{6, 7, 3, 0, 10, 7});
    EXPECT_EQ("addr42 false : 7 in place of : 254\naddr42 same than before set\n",
              ErrorOf([&] { application.PrescaleValidation(m); }));
    EXPECT_THAT(usb->Sent(), ElementsAre(Bytes{6, 7, 0}, Bytes{6, 1, 3, 0, 10, 254}, Bytes{6, 4, 0}, Bytes{6, 7, 0}));
}

TEST_F(ApplicationValidationTest, ContrastOf125ReadBack)
{
    Module& m = Scripted();
    usb->Queue(Bytes{6, 8, 1, 90});
    usb->Queue(FakeModuleUsb::Ack(6, 2));
    usb->Queue(Bytes{6, 8, 1, 125});
    EXPECT_EQ("", ErrorOf([&] { application.ContrastValidation(m); }));
    EXPECT_THAT(usb->Sent(), ElementsAre(Bytes{6, 8, 0}, Bytes{6, 2, 1, 125}, Bytes{6, 8, 0}));

    usb->ClearSent();
    // The module acknowledges the write but still answers 90, the old value, which gives both
    // lines.
    usb->Queue(Bytes{6, 8, 1, 90});
    usb->Queue(FakeModuleUsb::Ack(6, 2));
    usb->Queue(Bytes{6, 8, 1, 90});
    EXPECT_EQ("contrast false : 90 in place of : 125\ncontrast same than before set\n",
              ErrorOf([&] { application.ContrastValidation(m); }));
}

} // namespace
} // namespace Oru::Testing
