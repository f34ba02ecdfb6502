#include "boundary/binding.h"

#include <cstdio>

#include "platform/platform.h"

namespace lumiver {

namespace {

constexpr std::uint32_t kBetaBit = 0x80000000u;

void ReportMissingTable(const char* name, std::uint32_t asked) {
    char message[260];
    std::snprintf(message, sizeof message, "failed on %s version %s%x\n", name,
                  (asked & kBetaBit) != 0 ? "(beta)" : "", asked & ~kBetaBit);
    OutputDebugStringA(message);
}

}  // namespace

std::uint32_t ImportTable(const char* name, std::uint32_t asked, std::uint32_t* outVersion,
                          Table* outTable) {
    Atom atom = KernelAtomFromString(name);
    Table table = nullptr;
    std::uint32_t version = 0;

    bool settled = false;
    if (gState.imports[ImportUtility].version >= 0x00060000u) {
        table = KernelGetTable(atom, asked);
        if (table != nullptr) {
            version = UtilityGetTableVersion(table);
            settled = version != kUnknownTableVersion;
        }
    }
    if (!settled) {
        // The highest known version not below the one asked for wins. A walk
        // that makes no request leaves a table whose version was not told as
        // the result, at the first known version.
        std::uint32_t stoppedAt = KnownTableVersions[0];
        for (std::uint32_t known : KnownTableVersions) {
            stoppedAt = known;
            if (known < asked) break;
            table = KernelGetTable(atom, known);
            if (table != nullptr) break;
        }
        version = table != nullptr ? stoppedAt : 0;
    }

    *outVersion = version;
    *outTable = table;
    if (version == 0) ReportMissingTable(name, asked);
    return version != 0 ? 1 : 0;
}

}  // namespace lumiver
