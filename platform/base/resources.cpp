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
    // Read in one go into a string of the file's size; whatever a file gives beyond that (one
    // that grows meanwhile, or that has no size) is read to its end all the same.
    if (std::fseek(in, 0, SEEK_END) == 0) {
        const long size = std::ftell(in);
        std::rewind(in);
        if (size > 0) {
            text.resize(static_cast<size_t>(size));
            text.resize(std::fread(text.data(), 1, text.size(), in));
        }
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) throw ContentError(resourcePath, file.string(), "could not be read");
    return text;
}

} // namespace eng
