#include "platform/base/resources.h"

#include <cstdio>

#include <sys/stat.h>

namespace eng {

bool Resources::exists(const std::string& resourcePath, const std::string& ending) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(resourcePath, ending), ec);
}

namespace {

// The file open for reading; ContentError when the path or the file will not do.
std::FILE* openResource(const std::string& resourcePath, const std::string& file) {
    // A resource path never climbs out of the content folder.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos ||
        resourcePath.front() == '/')
        throw ContentError(resourcePath, file, "not a resource path");
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) throw ContentError(resourcePath, file, "missing or unreadable");
    return in;
}

} // namespace

std::string Resources::prefixFor(const std::filesystem::path& root) {
    // As `root / name` joins them: a separator unless the root is empty or ends with one.
    std::string prefix = root.string();
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    return prefix;
}

std::string Resources::file(const std::string& resourcePath, const std::string& ending) const {
    if (!resourcePath.empty() && resourcePath.front() == '/') return resourcePath + ending;
    std::string name;
    name.reserve(prefix_.size() + resourcePath.size() + ending.size());
    name.append(prefix_).append(resourcePath).append(ending);
    return name;
}

void Resources::require(const std::string& resourcePath, const std::string& ending) const {
    std::fclose(openResource(resourcePath, file(resourcePath, ending)));
}

std::string Resources::readText(const std::string& resourcePath, const std::string& ending) const {
    const std::string name = file(resourcePath, ending);
    std::FILE* in = openResource(resourcePath, name);
    // Read straight into the text, sized by the file as it stands, one byte more so that its end
    // shows in the same read; a file that grows meanwhile is read to its new end.
    std::setvbuf(in, nullptr, _IONBF, 0); // no buffer of its own: the text is the buffer
    size_t chunk = 16384;
    struct stat about {};
    if (fstat(fileno(in), &about) == 0 && about.st_size >= 0)
        chunk = static_cast<size_t>(about.st_size) + 1;
    std::string text;
    while (true) {
        const size_t at = text.size();
        text.resize(at + chunk);
        const size_t got = std::fread(text.data() + at, 1, chunk, in);
        text.resize(at + got);
        if (got < chunk) break;
        chunk = 16384;
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) throw ContentError(resourcePath, name, "could not be read");
    return text;
}

} // namespace eng
