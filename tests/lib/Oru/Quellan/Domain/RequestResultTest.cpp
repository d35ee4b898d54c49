// The request outcome's equality, the options' one-line description and the launcher's exception.
#include "Oru/Quellan/Domain/IApplicationOptions.h"
#include "Oru/Quellan/Domain/QuellanException.h"
#include "Oru/Quellan/Domain/RequestResult.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Oru::Quellan::Domain::IApplicationOptions;
using Oru::Quellan::Domain::QuellanException;
using Oru::Quellan::Domain::RequestResult;
using Oru::Quellan::Domain::RequestState;

// Checks three small contracts: when two request outcomes are equal, how the options are written
// to a stream as one line, and what text the launcher's exception reports. Outcomes are built from
// a state and a message and compared in both directions, and a derived outcome with its own
// equality shows that inequality goes through the virtual comparison. The options line is written
// from a stub whose printed values are public fields, while getters for values that must stay out
// of the line return fixed ones. The tests share no objects and can run in any order.
RequestResult Result(RequestState state, const std::string& message)
{
    RequestResult result;
    result.SetState(state);
    result.SetMessage(message);
    return result;
}

// One flag gives the expectation for both operators, so a row also fails when == and != agree with
// each other.
struct EqualityCase
{
    const char* name;
    RequestResult a;
    RequestResult b;
    bool equal;
};

// Catches an equality that compares only a prefix, only the state, or an operator!= that is not its negation.
TEST(RequestResultTest, EqualityTakesStateAndWholeMessage)
{
    // Setting NotSet and an empty message leaves no trace: the result equals a default one. The
    // texts with a zero byte need their explicit length 3; taken as C strings, both would end
    // after "a" and look equal.
    const EqualityCase cases[] = {
        {"both default", RequestResult(), RequestResult(), true},
        {"same state and message", Result(RequestState::Error, "no drive"), Result(RequestState::Error, "no drive"),
         true},
        {"messages differ", Result(RequestState::Error, "no drive"), Result(RequestState::Error, "no disk"), false},
        {"one message a prefix of the other", Result(RequestState::Error, "no"), Result(RequestState::Error, "no drive"),
         false},
        {"states differ", Result(RequestState::Success, "x"), Result(RequestState::Error, "x"), false},
        {"set against default", Result(RequestState::NotSet, ""), RequestResult(), true},
        {"message with a zero byte", Result(RequestState::Error, std::string("a\0b", 3)),
         Result(RequestState::Error, std::string("a\0c", 3)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.a == c.b);
        // The swapped order matters for the prefix row: a comparison over the left message's
        // length alone would accept "no" against "no drive" but refuse the reverse.
        EXPECT_EQ(c.equal, c.b == c.a);
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

// Catches a default other than NotSet, or SetError that forgets the state or the message.
TEST(RequestResultTest, DefaultAndSetError)
{
    RequestResult result;
    EXPECT_EQ(RequestState::NotSet, result.State());
    // The numbers of the states are part of the contract, here 0 and below 2 for Error, so a new
    // state must not shift them.
    EXPECT_EQ(0, static_cast<int>(result.State()));
    EXPECT_EQ("", result.Message());
    result.SetError("x");
    EXPECT_EQ(RequestState::Error, result.State());
    EXPECT_EQ(2, static_cast<int>(result.State()));
    EXPECT_EQ("x", result.Message());
    const RequestResult copy = result;
    EXPECT_EQ(result, copy);
}

// A derived result whose equality also looks at a code.
class CodedResult : public RequestResult
{
public:
    explicit CodedResult(int code) : _code(code) {}
    bool operator==(const RequestResult& other) const override
    {
        const auto* coded = dynamic_cast<const CodedResult*>(&other);
        // The null test has to come first, because a plain RequestResult gives a null pointer. The
        // base call is qualified to bypass virtual dispatch; unqualified, it would enter this
        // override again without end.
        return coded != nullptr && coded->_code == _code && RequestResult::operator==(other);
    }

private:
    int _code;
};

// Catches an operator!= that bypasses a derived class's equality.
TEST(RequestResultTest, InequalityHonoursDerivedEquality)
{
    const CodedResult one(1);
    const CodedResult two(2);
    // Both objects have the default state and message, so the base comparison alone would call
    // them equal. Only the codes 1 and 2 make them differ, and they are seen through a base
    // reference only by a virtual call.
    const RequestResult& base = one;
    EXPECT_TRUE(base != two);
    EXPECT_FALSE(base != CodedResult(1));
}

// Frameless, trace and web server are fixed to true and the controller text is not empty, so each
// would be noticeable if it got into the line. The setters do nothing; tests assign the fields.
class FixedOptions : public IApplicationOptions
{
public:
    double GetScale() const override { return scale; }
    bool IsHdmi() const override { return hdmi; }
    bool IsFullScreen() const override { return fullScreen; }
    bool IsFrameLess() const override { return true; }
    bool IsMouse() const override { return mouse; }
    bool IsTrace() const override { return true; }
    bool IsTestDriver() const override { return testDriver; }
    bool IsWebServer() const override { return true; }
    bool IsFrameRateVisible() const override { return frameRate; }
    std::string GetControllerOptions() const override { return "--webServer true"; }
    void SetScale(double) override {}
    void SetHdmi(bool) override {}
    void SetFullScreen(bool) override {}
    void SetFrameLess(bool) override {}
    void SetMouse(bool) override {}
    void SetTestDriver(bool) override {}
    void SetWebServer(bool) override {}
    void SetFrameRateVisible(bool) override {}

    double scale = 1.0;
    bool hdmi = false;
    bool fullScreen = true;
    bool mouse = false;
    bool testDriver = false;
    bool frameRate = false;
};

// Catches flags written as words, a scale with trailing zeros, or the other options in the line.
TEST(ApplicationOptionsLineTest, WritesTheFlagsAsDigits)
{
    FixedOptions defaults;
    std::ostringstream tft;
    // With boolalpha set on the stream, a plainly inserted bool would come out as a word, so the
    // digits must not depend on the caller's format flags.
    tft << std::boolalpha << defaults;
    EXPECT_EQ("ARM build hmdi:0 fullscreen:1 scale: 1 mouse:0 testDriver:0 frameRate:0", tft.str());

    FixedOptions options;
    // A fixed six-decimal format would give 2.220000 here, and 1.000000 for the default scale
    // above.
    options.scale = 2.22;
    options.hdmi = true;
    options.fullScreen = false;
    options.mouse = true;
    options.testDriver = true;
    options.frameRate = false;
    std::ostringstream line;
    line << options;
    EXPECT_EQ("ARM build hmdi:1 fullscreen:0 scale: 2.22 mouse:1 testDriver:1 frameRate:0", line.str());
}

// Catches a what() that adds the code or the location to the message.
TEST(QuellanExceptionTest, WhatIsTheMessageWhateverTheCode)
{
    // Zero, negative and large codes alike must leave the text unchanged, also when read through
    // std::exception.
    for (const int code : {0, 1, -1, 255}) {
        try {
            throw QuellanException(ORU_SOURCE_INFO, "Impossible to bring up interface: eth0", code);
        } catch (const std::exception& e) {
            EXPECT_STREQ("Impossible to bring up interface: eth0", e.what());
        }
    }
}

} // namespace
