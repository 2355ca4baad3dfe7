#include "app/content_root.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

// The running program's file: the kernel's word for it where there is one, else argv[0].
fs::path programFile(const Options& o) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe;
    if (o.program.empty() || o.program.find('/') == std::string::npos) return {};
    exe = fs::absolute(o.program, ec);
    return ec ? fs::path() : exe;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace

std::string contentRoot(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    const fs::path exe = programFile(o);
    // Where the program cannot be found, it can only be the one built beside the sources.
    if (exe.empty()) return BLASTGRID_CONTENT_DIR;
    const fs::path folder = exe.parent_path();
    // The build folder's program reads the sources' content, so an edit shows on the next run.
    // Any other copy reads only its own, never a source tree that may be gone or newer.
    if (sameFolder(folder, BLASTGRID_BUILD_DIR)) return BLASTGRID_CONTENT_DIR;
    return (folder / BLASTGRID_INSTALLED_CONTENT).lexically_normal().string();
}

} // namespace app
