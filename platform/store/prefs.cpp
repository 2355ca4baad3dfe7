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
}

void Prefs::setInt(const std::string& key, int value) {
    // A key the file could not give back would make the whole file unreadable next time.
    if (!validKey(key))
        throw std::invalid_argument("preference key \"" + key +
                                    "\" must be letters, digits, '_', '-' or '.'");
    values_[key] = value;
    save();
    if (onWrite) onWrite(key, value);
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

void Prefs::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return; // a first launch
    std::ifstream in(path_, std::ios::binary);
    std::string problem;
    std::map<std::string, int> read;
    if (!in) {
        problem = "cannot be opened";
    } else {
        std::string line;
        int n = 0;
        while (problem.empty() && std::getline(in, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            const auto eq = line.find('=');
            const std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
            int v = 0;
            auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (!validKey(key) || value.empty() || err != std::errc() ||
                end != value.data() + value.size())
                problem = "line " + std::to_string(n) + " is not Key=integer";
            else
                read[key] = v;
        }
        if (problem.empty() && in.bad()) problem = "could not be read";
    }
    if (problem.empty()) {
        values_ = std::move(read);
        return;
    }
    // Keep the unreadable file for whoever wants to look at it; start as if it were absent.
    // An older set-aside file is kept too: the new one takes the first free name.
    std::string bad = path_ + ".bad";
    for (int n = 1; n < 10000 && fs::exists(bad, ec); ++n) bad = path_ + ".bad" + std::to_string(n);
    fs::rename(path_, bad, ec);
    // A file that stays where it is is not written over: this run keeps its changes in memory.
    saveOff_ = static_cast<bool>(ec);
    loadProblem_ = "preferences file " + path_ + " " + problem +
                   (ec ? "; could not set it aside as " + bad + " (" + ec.message() +
                             "), so nothing will be saved this time"
                       : "; set aside as " + bad) +
                   ", starting with no saved preferences";
    std::cerr << "blastgrid: " << loadProblem_ << '\n';
    values_.clear();
}

void Prefs::save() const {
    if (path_.empty() || saveOff_) return;
    std::ostringstream out;
    for (auto& [k, v] : values_) out << k << '=' << v << '\n';
    const std::string data = out.str();
    const std::string tmp = path_ + ".tmp";
    std::error_code ec;
    const fs::path dir = fs::path(path_).parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (ok) ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (ok) {
        fs::rename(tmp, path_, ec);
        ok = !ec;
    }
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
