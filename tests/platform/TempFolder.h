#pragma once

#include <cstdlib>
#include <string>

#include <ftw.h>
#include <unistd.h>

// A fresh folder below /tmp, removed with everything in it when the object
// goes away.
class TempFolder {
public:
    explicit TempFolder(const char* prefix) {
        std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
        if (::mkdtemp(&tmpl[0]))
            path_ = tmpl;
    }
    ~TempFolder() {
        if (!path_.empty())
            ::nftw(path_.c_str(), &removeOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }

private:
    static int removeOne(const char* p, const struct stat*, int, struct FTW*) {
        ::remove(p);
        return 0;
    }
    std::string path_;
};
