#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "status.h"

namespace lumiver_tools {
namespace {
int gFirstError = 0;  // errno of the first write that failed, 0 when none
}  // namespace

bool WriteStandardOutput(std::string_view text) {
    if (text.empty()) return true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
    if (gFirstError == 0) gFirstError = errno != 0 ? errno : EIO;
    return false;
}

int FinishStandardOutput(int status) {
    errno = 0;
    int error = gFirstError;
    if (std::fflush(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (std::ferror(stdout) && error == 0) error = EIO;
    if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return status;
    Complain("standard output", std::strerror(error));
    return kExitBadInput;
}

}  // namespace lumiver_tools
