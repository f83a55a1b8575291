#pragma once

#include <csignal>

#include <sys/resource.h>

// Lowers the size a file of this process may grow to, for as long as the
// object lives, so that a write fails as on a full disk (EFBIG instead of
// the SIGXFSZ signal, which is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The limit is in force.
    bool active() const { return m_set; }

private:
    struct rlimit m_saved {};
    void (*m_previous)(int);
    bool m_set;
};
