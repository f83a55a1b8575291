#include "support/StoredRecords.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// A reader that counts its runs in a file beside the data and prints the
// file it is given, as the peer readers print their dumps.
std::vector<std::string> countingReader(const ScratchFolder& scratch) {
    return {"/bin/sh", "-c", "echo run >> \"$1\"; cat \"$2\"", "sh", scratch.at("runs")};
}

size_t readerRuns(const ScratchFolder& scratch) {
    const std::string runs = scratch.read("runs");
    size_t count = 0;
    for (char c : runs)
        count += c == '\n';
    return count;
}

const char* const kMonthFile = "mnt/f1/Data/2026/05/Meter 05-2026.std";

// The kernel's coarse wall clock, which dates the files' changes.
long long kernelNowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Waits until the file's last change lies well behind the kernel's clock,
// as a file does that the daemon last wrote a while ago.
bool waitUntilSettled(const std::string& path) {
    return waitUntil(
        [&] {
            struct stat st {};
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (::stat(path.c_str(), &st) != 0)
                return false;
            const long long changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
            return now.tv_sec * 1000000000LL + now.tv_nsec - changed > 500LL * 1000 * 1000;
        },
        10000);
}

void overwriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

} // namespace

// A test waiting for records asks for the dump of the same files again and
// again: a file that has not changed since its last read is not read again,
// and any change, one that keeps its size included, is read at the next ask.
TEST(StoredRecords, AMonthFileIsReadAgainOnlyOnceItHasChanged) {
    ScratchFolder scratch;
    scratch.write(kMonthFile, "record 1\n");
    const std::vector<std::string> reader = countingReader(scratch);
    ASSERT_TRUE(waitUntilSettled(scratch.at(kMonthFile)));

    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", reader), "record 1\n");
    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", reader), "record 1\n");
    EXPECT_EQ(readerRuns(scratch), 1u);

    // The same size, written in place.
    const long long written = kernelNowMs();
    overwriteInPlace(scratch.at(kMonthFile), "record 2\n");
    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", reader), "record 2\n");
    const long long read = kernelNowMs();
    EXPECT_EQ(readerRuns(scratch), 2u);

    // A file written a moment ago may be written again within the same tick
    // of the file system's clock, which would leave its change time as it
    // is: it is read at every ask until it has settled. (Where the read
    // above began long after the write, as on a stalled machine, the file
    // had settled by then.)
    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", reader), "record 2\n");
    if (read - written < 150)
        EXPECT_EQ(readerRuns(scratch), 3u) << "a file written " << read - written << " ms before was kept";
    else
        scratch.write("runs", "run\nrun\nrun\n");

    scratch.write(kMonthFile, "record 2\nrecord 3\n");
    ASSERT_TRUE(waitUntilSettled(scratch.at(kMonthFile)));
    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", reader), "record 2\nrecord 3\n");
    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", reader), "record 2\nrecord 3\n");
    EXPECT_EQ(readerRuns(scratch), 4u);

    // Another reader of the same file reads it for itself.
    std::vector<std::string> other = reader;
    other[2] = "echo run >> \"$1\"; wc -l < \"$2\"";
    EXPECT_EQ(storedMonthsDump(scratch.path(), "Meter", "std", other), "2\n");
    EXPECT_EQ(readerRuns(scratch), 5u);
}
