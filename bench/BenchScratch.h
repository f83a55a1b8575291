#pragma once

#include <string>

// A temporary folder for one benchmark program, removed with everything in
// it when the object goes. The base folder decides the file system: the
// archive benchmarks put the files they sync on disk and the files they
// only read on tmpfs.
class BenchScratch {
public:
    // A new folder "telvaro-bench.XXXXXX" under base (created when missing).
    explicit BenchScratch(const std::string& base);
    ~BenchScratch();
    BenchScratch(const BenchScratch&) = delete;
    BenchScratch& operator=(const BenchScratch&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string at(const std::string& relative) const { return m_path + "/" + relative; }
    // Creates the file (and its missing folders) with the bytes; false when
    // a write fails.
    bool write(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_path;
};

// The folder named by the environment variable, else the fallback.
std::string benchFolderFromEnvironment(const char* variable, const char* fallback);
// "tmpfs", "ext4", "xfs", "btrfs", "overlay" or "fs 0x..." for the folder.
std::string fileSystemName(const std::string& folder);
// Every byte of the file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// The number in the environment variable, else the fallback (also for
// values that are not positive numbers).
int benchNumberFromEnvironment(const char* variable, int fallback);
