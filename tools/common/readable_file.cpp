/*
 * Checks run from existence to kind to opening, and the first that fails gives the reason.
 */
#include "readable_file.h"

#include <filesystem>
#include <fstream>

namespace lumiver_tools {

std::optional<std::string> WhyNotReadable(const std::string& path, const std::string& kind) {
    std::error_code failure;
    // The error_code form does not throw; a failed query yields a status that the checks below
    // turn into a reason.
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not " + kind;
    if (!std::filesystem::is_regular_file(status)) return "not a regular file, not " + kind;
    if (!std::ifstream(path, std::ios::binary)) return "cannot be read";
    return std::nullopt;
}

}  // namespace lumiver_tools
