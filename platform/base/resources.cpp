#include "platform/base/resources.h"

#include <fstream>
#include <sstream>

namespace eng {

bool Resources::exists(const std::string& resourcePath, const std::string& ending) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(resourcePath, ending), ec);
}

std::string Resources::readText(const std::string& resourcePath, const std::string& ending) const {
    const auto file = fileFor(resourcePath, ending);
    // A resource path never climbs out of the content folder.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos ||
        resourcePath.front() == '/')
        throw ContentError(resourcePath, file.string(), "not a resource path");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(resourcePath, file.string(), "missing or unreadable");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw ContentError(resourcePath, file.string(), "could not be read");
    return ss.str();
}

} // namespace eng
