// A stand-in of the package tool: a shell script that logs each call and answers each argument list from a table.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {

// The script lives in a test's temporary folder, in the place of the real program.
// Each call appends one line to its log: the arguments joined with blanks, the
// physical working folder, $serverip ("<unset>" when missing) and its process id.
// An argument list without an answer exits with 3 and prints nothing.
class FakePackageTool
{
public:
    struct Call
    {
        std::string arguments;
        std::string folder;
        std::string serverIp;
        int pid;
    };

    explicit FakePackageTool(std::filesystem::path folder)
        : _folder(std::move(folder)), _program(_folder / "brelo"), _log(_folder / "brelo.log")
    {
        Write();
    }

    // Sleeps `delay` (a text for sleep(1), such as "0.5"), prints `output` (any bytes)
    // and exits with `status`.
    void Answer(const std::string& arguments, const std::string& output, int status, const std::string& delay = "")
    {
        _answers[arguments] = {Kind::Output, output, status, delay};
        Write();
    }
    // Becomes a long sleep and never answers unless killed.
    void Hang(const std::string& arguments)
    {
        _answers[arguments] = {Kind::Hang, "", 0, ""};
        Write();
    }
    // Dies of SIGSEGV.
    void Crash(const std::string& arguments)
    {
        _answers[arguments] = {Kind::Crash, "", 0, ""};
        Write();
    }
    // No program stands at the path any more.
    void Remove() { std::filesystem::remove(_program); }

    const std::filesystem::path& Program() const { return _program; }

    std::vector<Call> Calls() const
    {
        std::vector<Call> calls;
        std::ifstream log(_log);
        std::string line;
        while (std::getline(log, line)) {
            std::istringstream fields(line);
            Call call{};
            std::string pid;
            std::getline(fields, call.arguments, '\t');
            std::getline(fields, call.folder, '\t');
            std::getline(fields, call.serverIp, '\t');
            std::getline(fields, pid, '\t');
            call.pid = std::stoi(pid);
            calls.push_back(call);
        }
        return calls;
    }
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> arguments;
        for (const auto& call : Calls())
            arguments.push_back(call.arguments);
        return arguments;
    }

private:
    enum class Kind
    {
        Output,
        Hang,
        Crash
    };
    struct Reply
    {
        Kind kind;
        std::string output;
        int status;
        std::string delay;
    };

    // Paths and argument lists are the tests' own texts: no single quote in them.
    static std::string Quoted(const std::string& text)
    {
        if (text.find('\'') != std::string::npos)
            throw std::invalid_argument("a single quote in " + text);
        return "'" + text + "'";
    }

    void Write()
    {
        std::ostringstream script;
        script << "#!/bin/sh\n"
               << "printf '%s\\t%s\\t%s\\t%s\\n' \"$*\" \"$(pwd -P)\" \"${serverip-<unset>}\" \"$$\" >> "
               << Quoted(_log.string()) << "\n"
               << "case \"$*\" in\n";
        int index = 0;
        for (const auto& [arguments, reply] : _answers) {
            script << Quoted(arguments) << ")\n";
            switch (reply.kind) {
            case Kind::Output: {
                const auto file = _folder / ("answer-" + std::to_string(index++));
                std::ofstream(file, std::ios::binary) << reply.output;
                if (!reply.delay.empty())
                    script << "  sleep " << Quoted(reply.delay) << "\n";
                script << "  cat " << Quoted(file.string()) << "\n  exit " << reply.status << "\n";
                break;
            }
            case Kind::Hang:
                script << "  exec sleep 60\n";
                break;
            case Kind::Crash:
                script << "  ulimit -c 0\n  kill -SEGV $$\n  exit 0\n";
                break;
            }
            script << "  ;;\n";
        }
        script << "esac\nexit 3\n";
        // Written beside and renamed, so that a child starting now sees a whole script.
        const auto next = _folder / "brelo.next";
        std::ofstream(next) << script.str();
        chmod(next.c_str(), 0755);
        std::filesystem::rename(next, _program);
    }

    const std::filesystem::path _folder;
    const std::filesystem::path _program;
    const std::filesystem::path _log;
    std::map<std::string, Reply> _answers;
};

} // namespace Oru::Testing
