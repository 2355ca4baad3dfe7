#include "platform/base/resources.h"

#include <cstdio>

namespace eng {

bool Resources::exists(const std::string& resourcePath, const std::string& ending) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(resourcePath, ending), ec);
}

namespace {

// The file open for reading; ContentError when the path or the file will not do.
std::FILE* openResource(const std::string& resourcePath, const std::filesystem::path& file) {
    // A resource path never climbs out of the content folder.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos ||
        resourcePath.front() == '/')
        throw ContentError(resourcePath, file.string(), "not a resource path");
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) throw ContentError(resourcePath, file.string(), "missing or unreadable");
    return in;
}

} // namespace

void Resources::require(const std::string& resourcePath, const std::string& ending) const {
    std::fclose(openResource(resourcePath, fileFor(resourcePath, ending)));
}

std::string Resources::readText(const std::string& resourcePath, const std::string& ending) const {
    const auto file = fileFor(resourcePath, ending);
    std::FILE* in = openResource(resourcePath, file);
    std::string text;
    char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) throw ContentError(resourcePath, file.string(), "could not be read");
    return text;
}

} // namespace eng
