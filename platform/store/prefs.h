#pragma once
// The integer preference store: `Key=value` lines in a small text file. Every write reaches the
// disk atomically (temporary file, flush, rename, the folder synced). A file with bad lines, or
// larger than any the game writes, keeps its good values: the original is set aside whole as
// NAME.bad and the good values are written back, saying so once on stderr. A file that cannot be
// opened at all (or a folder in its place) is left alone and nothing is saved over it that run.
// What the values mean, and their ranges, is the game's business.
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace eng {

class Prefs {
  public:
    // An empty path keeps the store in memory only.
    explicit Prefs(std::string path = "");
    int getInt(const std::string& key) const; // 0 when absent
    bool hasKey(const std::string& key) const;
    void setInt(const std::string& key, int value);
    // Several values in one write of the file (each write is still told, in order): a first
    // launch's defaults cost one flush to the disk, not one a key.
    void setInts(std::initializer_list<std::pair<const char*, int>> values);
    const std::string& path() const { return path_; }
    const std::map<std::string, int>& values() const { return values_; }
    // Told of every write (the trace's "pref" events).
    std::function<void(const std::string&, int)> onWrite;
    // The text of the note on stderr, when the file was damaged or unreadable ("" otherwise).
    const std::string& loadProblem() const { return loadProblem_; }

    // A stretch of play that must leave no mark (the title's demo): from `holdWrites` on, writes
    // change the values in memory only, and `restoreWrites` puts back the values held at the
    // start. Nothing reaches the file or `onWrite` in between.
    void holdWrites();
    void restoreWrites();
    bool writesHeld() const { return held_.has_value(); }

  private:
    void load();
    void save() const;
    std::string path_;
    std::map<std::string, int> values_;
    std::string loadProblem_;
    bool saveOff_ = false; // the file on disk must not be written over this run
    std::optional<std::map<std::string, int>> held_; // the values from before `holdWrites`
};

// The folder for the store on this machine (the user's data folder), made if missing.
std::string defaultPrefsPath();

} // namespace eng
