#include "platform/base/resources.h"

#include <cstdio>

#include <sys/stat.h>

namespace eng {

bool Resources::exists(const std::string& resourcePath, const std::string& ending) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(resourcePath, ending), ec);
}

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

std::string Resources::readText(const std::string& resourcePath, const std::string& ending) const {
    const std::string name = file(resourcePath, ending);
    // A resource path never climbs out of the content folder.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos ||
        resourcePath.front() == '/')
        throw ContentError(resourcePath, name, "not a resource path");
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (!in) throw ContentError(resourcePath, name, "missing or unreadable");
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
