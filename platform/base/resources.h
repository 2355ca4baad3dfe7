#pragma once
// Content loaded by resource path from the content folder.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace eng {

// A missing or malformed content file. The message names the resource path and the file.
class ContentError : public std::runtime_error {
  public:
    ContentError(const std::string& resourcePath, const std::string& file, const std::string& what)
        : std::runtime_error("content \"" + resourcePath + "\" (" + file + "): " + what),
          resourcePath_(resourcePath), file_(file) {}
    const std::string& resourcePath() const { return resourcePath_; }
    const std::string& file() const { return file_; }

  private:
    std::string resourcePath_;
    std::string file_;
};

class Resources {
  public:
    explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path fileFor(const std::string& resourcePath,
                                  const std::string& ending) const {
        return root_ / (resourcePath + ending);
    }
    // The same file's name as text, without the cost of building a path: for the messages and
    // the reads of every load.
    std::string file(const std::string& resourcePath, const std::string& ending) const;
    bool exists(const std::string& resourcePath, const std::string& ending) const;
    // ContentError, as reading it would give, when the file cannot be read. It is not opened.
    void require(const std::string& resourcePath, const std::string& ending) const;
    // The whole file as text; ContentError when it cannot be read.
    std::string readText(const std::string& resourcePath, const std::string& ending) const;
    // The same, for a caller that has the file's name already (from file(), for its messages).
    std::string readFile(const std::string& resourcePath, const std::string& file) const;

  private:
    std::filesystem::path root_;
    std::string prefix_ = prefixFor(root_); // what goes before a resource path's file name
    static std::string prefixFor(const std::filesystem::path& root);
};

} // namespace eng
