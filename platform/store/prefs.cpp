#include "platform/store/prefs.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace eng {

namespace fs = std::filesystem;

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) load();
}

int Prefs::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

namespace {
bool validKey(const std::string& k);

// A key the file could not give back would make the whole file unreadable next time.
void refuseUnreadable(const std::string& key) {
    if (!validKey(key))
        throw std::invalid_argument("preference key \"" + key +
                                    "\" must be letters, digits, '_', '-' or '.'");
}
} // namespace

void Prefs::setInt(const std::string& key, int value) {
    refuseUnreadable(key);
    values_[key] = value;
    if (held_) return;
    save();
    if (onWrite) onWrite(key, value);
}

void Prefs::setInts(std::initializer_list<std::pair<const char*, int>> values) {
    for (const auto& [key, value] : values) refuseUnreadable(key);
    for (const auto& [key, value] : values) values_[key] = value;
    if (held_) return;
    save();
    if (onWrite)
        for (const auto& [key, value] : values) onWrite(key, value);
}

void Prefs::holdWrites() {
    if (!held_) held_ = values_;
}

void Prefs::restoreWrites() {
    if (!held_) return;
    values_ = std::move(*held_);
    held_.reset();
}

namespace {

bool validKey(const std::string& k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

} // namespace

namespace {

// The game keeps a handful of short lines; anything past this is not a preference file.
constexpr std::streamsize kMostBytesRead = 64 * 1024; // "64 KiB" in the message

} // namespace

void Prefs::load() {
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (!fs::exists(status)) return; // a first launch
    // A file whose text cannot be looked at is left where it is: mended permissions, or a folder
    // moved out of the way, bring it back on the next launch. Nothing is written over it.
    auto leaveInPlace = [&](const std::string& why) {
        saveOff_ = true;
        loadProblem_ = "preferences file " + path_ + " " + why +
                       "; it is left as it is, nothing will be saved this time, and the game "
                       "starts with no saved preferences";
        std::cerr << "blastgrid: " << loadProblem_ << '\n';
    };
    if (!fs::is_regular_file(status)) return leaveInPlace("is not a file");
    std::ifstream in(path_, std::ios::binary);
    if (!in) return leaveInPlace(std::string("cannot be opened (") + std::strerror(errno) + ")");
    // Read in pieces up to the first byte past the limit: the file is a few short lines.
    std::string text;
    char piece[4096];
    while (in && text.size() <= static_cast<size_t>(kMostBytesRead)) {
        in.read(piece, sizeof piece);
        text.append(piece, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return leaveInPlace("could not be read");
    const bool tooBig = text.size() > static_cast<size_t>(kMostBytesRead);
    // Of a file cut at the limit only its whole lines count.
    if (tooBig) text.resize(text.rfind('\n', kMostBytesRead) + 1);

    // Every good line is kept; a bad one costs only itself.
    std::istringstream lines(text);
    std::string line, firstBad;
    int n = 0, bad = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
        int v = 0;
        auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (!validKey(key) || value.empty() || err != std::errc() ||
            end != value.data() + value.size()) {
            if (bad++ == 0) firstBad = "line " + std::to_string(n) + " is not Key=integer";
            continue;
        }
        values_[key] = v;
    }
    if (bad == 0 && !tooBig) return;

    std::string problem = tooBig ? "is larger than 64 KiB" : "";
    if (bad > 0)
        problem += (problem.empty() ? "has " : " and has ") + std::to_string(bad) + " bad line" +
                   (bad == 1 ? "" : "s") + " (the first: " + firstBad + ")";
    // The original is kept whole for whoever wants to look at it, and the good values are
    // written back at once, so that the next launch finds them. An older set-aside file is kept
    // too: the new one takes the first free name.
    std::string aside = path_ + ".bad";
    for (int k = 1; k < 10000 && fs::exists(aside, ec); ++k)
        aside = path_ + ".bad" + std::to_string(k);
    fs::rename(path_, aside, ec);
    // A file that stays where it is is not written over: this run keeps its changes in memory.
    saveOff_ = static_cast<bool>(ec);
    const std::string kept =
        std::to_string(values_.size()) + " good value" + (values_.size() == 1 ? "" : "s") + " kept";
    loadProblem_ = "preferences file " + path_ + " " + problem + "; " + kept +
                   (ec ? "; could not set it aside as " + aside + " (" + ec.message() +
                             "), so nothing will be saved this time"
                       : ", the original set aside as " + aside);
    std::cerr << "blastgrid: " << loadProblem_ << '\n';
    save();
}

namespace {

void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void Prefs::save() const {
    if (path_.empty() || saveOff_) return;
    std::ostringstream out;
    for (auto& [k, v] : values_) out << k << '=' << v << '\n';
    const std::string data = out.str();
    const std::string tmp = path_ + ".tmp";
    std::error_code ec;
    const fs::path dir = fs::path(path_).parent_path();
    FILE* f = std::fopen(tmp.c_str(), "wb");
    // The folder is made on the first save that finds it missing.
    if (!f && errno == ENOENT && !dir.empty() && fs::create_directories(dir, ec))
        f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (ok) ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (ok) {
        fs::rename(tmp, path_, ec);
        ok = !ec;
    }
    // The rename lives in the folder: without this a power cut can still bring the old file back.
    if (ok) syncFolder(dir.empty() ? fs::path(".") : dir);
    if (!ok) {
        std::cerr << "blastgrid: could not save preferences to " << path_ << ": "
                  << (ec ? ec.message() : std::strerror(errno)) << '\n';
        fs::remove(tmp, ec);
    }
}

std::string defaultPrefsPath() {
    // The user's data folder, as desktop systems keep it.
    fs::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    const fs::path dir = base / "blastgrid";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / "prefs.txt").string();
}

} // namespace eng
