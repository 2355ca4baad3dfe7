#include "platform/base/resources.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// ContentError unless the path is one a resource may have: a resource path never climbs out of
// the content folder.
void checkPath(const std::string& resourcePath, const std::string& file) {
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos ||
        resourcePath.front() == '/')
        throw ContentError(resourcePath, file, "not a resource path");
}

} // namespace

bool Resources::exists(const std::string& resourcePath, const std::string& ending) const {
    struct stat about {};
    return ::stat(file(resourcePath, ending).c_str(), &about) == 0 && S_ISREG(about.st_mode);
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

void Resources::require(const std::string& resourcePath, const std::string& ending) const {
    // Asked, not opened: the file is read when it is first needed.
    const std::string name = file(resourcePath, ending);
    checkPath(resourcePath, name);
    if (::access(name.c_str(), R_OK) != 0)
        throw ContentError(resourcePath, name, "missing or unreadable");
}

std::string Resources::readText(const std::string& resourcePath, const std::string& ending) const {
    return readFile(resourcePath, file(resourcePath, ending));
}

std::string Resources::readFile(const std::string& resourcePath, const std::string& name) const {
    checkPath(resourcePath, name);
    const int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw ContentError(resourcePath, name, "missing or unreadable");
    // Open, size, one read, close: the read asks for one byte more than the file's size, so that
    // its end shows at once. A file that grows meanwhile is read to its new end, and one without
    // a size (a pipe) until the read that gives nothing.
    size_t size = SIZE_MAX, chunk = 16384;
    struct stat about {};
    if (::fstat(in, &about) == 0 && S_ISREG(about.st_mode) && about.st_size >= 0) {
        size = static_cast<size_t>(about.st_size);
        chunk = size + 1;
    }
    std::string text;
    bool failed = false;
    while (true) {
        const size_t at = text.size();
        text.resize(at + chunk);
        const ssize_t got = ::read(in, text.data() + at, chunk);
        if (got < 0) {
            text.resize(at);
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        text.resize(at + static_cast<size_t>(got));
        if (got == 0 || (static_cast<size_t>(got) < chunk && text.size() >= size)) break;
        chunk = 16384;
    }
    ::close(in);
    if (failed) throw ContentError(resourcePath, name, "could not be read");
    return text;
}

} // namespace eng
