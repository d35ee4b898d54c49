// The route guard and its JSON error body.
#include "Oru/DevireController/Communication/CivetWeb/Execute.h"

#include "Oru/DevireController/Communication/CivetWeb/Responses/ServerResponses.h"
#include "Oru/DevireController/Web/JsonEscape.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionPrinter.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include <sstream>

using Oru::DevireController::Communication::IConnection;
using Oru::DevireController::Communication::IServerResponse;
using Oru::DevireController::Communication::WriteJsonEscaped;
using Oru::Wy::Core::BaseException;

namespace {

// The first frames are the capture itself and the exception's construction.
constexpr int FirstReportedFrame = 3;

// Writes one member on its own line. Only the value is escaped, so keys must be plain fixed texts.
// The last member must pass true, or a trailing comma would make the JSON invalid.
void Line(std::ostream& os, const char* key, std::string_view value, bool last)
{
    os << '"' << key << "\": \"";
    WriteJsonEscaped(os, value);
    os << '"' << (last ? "" : ",") << '\n';
}

// The chain and the stack are written with real line feeds, which the escaping
// turns into the two characters backslash and n.
std::string ErrorBody(const BaseException& e)
{
    // Stays empty when the exception carries no file name.
    std::ostringstream location;
    if (e.GetFile() != nullptr)
        location << e.GetFile() << ':' << e.GetLine();
    const std::string chain = Oru::Wy::Core::ExceptionPrinter("\n", "").GetCurrentStack();
    std::ostringstream stack;
    // The stack is taken from the innermost exception of the chain, whereas message and location
    // come from the outer one that was caught.
    Oru::Wy::Core::StackInfo::Log(stack, BaseException::MostInnerBase(&e)->GetStack(), FirstReportedFrame, "\n", 0);

    std::ostringstream os;
    os << "{\n";
    Line(os, "_type", "Error", false);
    Line(os, "message", e.what(), false);
    Line(os, "location", location.str(), false);
    Line(os, "exception", chain, false);
    Line(os, "callstack", stack.str(), true);
    os << "}\n";
    return os.str();
}

// For failures that carry no location, chain or stack: location is kept but empty, and the other
// two members are left out.
std::string ErrorBody(const char* message)
{
    std::ostringstream os;
    os << "{\n";
    Line(os, "_type", "Error", false);
    Line(os, "message", message, false);
    Line(os, "location", "", true);
    os << "}\n";
    return os.str();
}

} // namespace

// Runs the callback and turns whatever it throws into a failure response. Returns 1 only when Send
// reports more than zero, and 0 when there is no response or Send gives zero or less.
int Execute(IConnection* conn, const WebHandlerCallback& callback)
{
    PRECONDITION(conn);
    const auto failure = [conn](std::string body) {
        return std::make_unique<Oru::DevireController::Communication::FailureResponse>(std::move(body), *conn,
                                                                                       "application/Json");
    };
    std::unique_ptr<IServerResponse> response;
    try {
        response = callback(*conn);
    } catch (const BaseException& e) {
        response = failure(ErrorBody(e));
    } catch (const std::exception& e) {
        response = failure(ErrorBody(e.what()));
    } catch (...) {
        // Nothing may unwind into civetweb's C code.
        response = failure(ErrorBody("Unknown"));
    }
    // An empty pointer is the callback's way to send nothing.
    if (!response)
        return 0;
    return response->Send() > 0 ? 1 : 0;
}
