#pragma once
// What the fuzz targets share: a failed check that the fuzzer records as a crash, a scratch
// folder of the process's own on a memory-backed disk, and stderr caught per input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// A property that must hold for every input; a broken one stops the run as a crash, with the
// input kept by the fuzzer.
inline void check(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// A folder for this process alone, made on first use and emptied by the caller between inputs.
// On Linux it lives in /dev/shm, so the store's syncs cost nothing.
inline const std::filesystem::path& scratchFolder() {
    // Never destroyed, so that the clean-up at exit still finds it.
    static const std::filesystem::path* dir = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
        auto* d =
            new std::filesystem::path(base / ("blastgrid-fuzz-" + std::to_string(::getpid())));
        std::filesystem::remove_all(*d, ec);
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return d;
    }();
    return *dir;
}

inline void emptyFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(e.path(), ec);
}

// What the code under test writes to a stream (std::cerr by default) while one input runs:
// nothing reaches the terminal, which would slow the run to a crawl.
class CaughtStderr {
  public:
    explicit CaughtStderr(std::ostream& stream = std::cerr)
        : stream_(stream), old_(stream.rdbuf(text_.rdbuf())) {}
    ~CaughtStderr() { stream_.rdbuf(old_); }
    std::string text() const { return text_.str(); }

  private:
    std::ostringstream text_;
    std::ostream& stream_;
    std::streambuf* old_;
};

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
