#pragma once

#include <set>
#include <string>

// A temporary folder for one test, removed with everything in it when the
// object goes. Paths given to the helpers are relative to the folder.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute path, without a trailing "/".
    const std::string& path() const { return m_path; }
    // path() + "/" + relative.
    std::string at(const std::string& relative) const;

    // Creates the file (and its missing folders) with the given bytes.
    void write(const std::string& relative, const std::string& bytes, unsigned mode = 0644) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(const std::string& relative) const;
    void makeDirs(const std::string& relative) const;
    // lstat succeeds: the entry exists (a dangling link counts).
    bool exists(const std::string& relative) const;
    bool isDirectory(const std::string& relative) const;
    // The permission bits of the entry, -1 when it does not exist.
    int mode(const std::string& relative) const;

private:
    std::string m_path;
};

// The names in a folder, without "." and "..".
std::set<std::string> folderEntries(const std::string& folder);
