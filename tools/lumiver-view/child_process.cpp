/*
 * Carries a child's account of itself over the channel: in the child, lines beginning "step " or
 * "end " are written; in the parent, they are read back from ChildResult::output and set against
 * how the process really ended. Those two prefixes are the whole protocol, so writer and parser
 * must change together. Starting and killing the child and the raw write are left to the platform
 * files.
 */
#include "child_process.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "child_process_channel.h"
#include "common/output.h"

namespace lumiver_view {

void TellStep(const std::string& step) {
    if (!StartedToTell()) return;
    lumiver_tools::FlushStandardOutput();
    std::fflush(stderr);
    WriteToChannel("step " + step);
}

int EndTelling(int status) {
    // Output is finished first because the status that call returns is the one told, and
    // RunSelfTelling compares it with the exit code.
    status = lumiver_tools::FinishStandardOutput(status);
    if (StartedToTell()) WriteToChannel("end " + std::to_string(status));
    return status;
}

ToldEnd RunSelfTelling(const std::vector<std::string>& arguments, unsigned timeoutSeconds) {
    std::vector<std::string> args{SelfPath()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const ChildResult child = RunChild(args, timeoutSeconds, ChildOutput::kPassedOn);
    ToldEnd end;
    if (!child.started) {
        end.what = "could not be started: " + child.error;
        return end;
    }
    // The last step begun, and the status told at the end.
    std::string step = "before it began";
    std::optional<int> told;
    std::size_t at = 0;
    while (at < child.output.size()) {
        std::size_t eol = child.output.find('\n', at);
        if (eol == std::string::npos) eol = child.output.size();
        const std::string line = child.output.substr(at, eol - at);
        at = eol + 1;
        // A later step replaces the earlier one: "step in set-up", "end 0" leaves told at 0 and
        // step at "at exit", so a crash after that reads "crashed (signal 11) at exit".
        if (line.rfind("step ", 0) == 0) step = line.substr(5);
        if (line.rfind("end ", 0) == 0) {
            told = std::atoi(line.c_str() + 4);
            step = "at exit";
        }
    }
    // Both must agree: a module that calls exit(0) in mid-phase told no status, so it falls
    // through to "exited (status 0)" and its step.
    if (told && child.exited && child.exitCode == *told) {
        end.asTold = true;
        end.status = *told;
        return end;
    }
    if (child.timedOut) {
        end.what = "timed out after " + std::to_string(timeoutSeconds) + " s";
    } else if (child.signal != 0) {
        end.what = "crashed (signal " + std::to_string(child.signal) + ")";
    } else if (child.exception != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08x", child.exception);
        end.what = std::string("crashed (exception ") + code + ")";
    } else {
        end.what = "exited (status " + std::to_string(child.exitCode) + ")";
    }
    end.what += " " + step;
    return end;
}

}  // namespace lumiver_view
