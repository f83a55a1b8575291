#pragma once

#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

typedef struct __dirstream DIR;

// Enumerates the entries of one directory that match a wildcard pattern.
//
// The search start says whether anything matches; each step makes the next
// matching entry current and says whether a further match follows:
//
//   XCFileFind find;
//   if (find.findFile(folder + L"*.std")) {
//       bool more;
//       do {
//           more = find.findNextFile();
//           if (find.isDots() || find.isDirectory())
//               continue;
//           use(find.getFilePath());
//       } while (more);
//   }
//
// The pattern is everything after the path's last "/" and is matched
// against entry names only (fnmatch with FNM_NOESCAPE: "\" is an ordinary
// character, "*" and "?" match a leading ".", "*.*" needs a "."), so it never
// reaches into another folder. A path with a ".." component is refused, so
// a pattern appended to a folder cannot climb out of it. Entries come in the
// order of the directory stream. The directory is listed under the host
// root; the names and paths handed out keep the system's form.
//
// An object belongs to one thread; separate objects may search the same
// directory at once.
class XCFileFind {
public:
    XCFileFind();
    virtual ~XCFileFind();

    XCFileFind(const XCFileFind&) = delete;
    XCFileFind& operator=(const XCFileFind&) = delete;

    // Closes any running search and starts one over the path (a directory,
    // "/", then the pattern). True when at least one entry matches; false
    // when nothing matches, the directory cannot be opened, the path has no
    // "/", holds a zero unit or climbs up with "..".
    bool findFile(const XCWString& pathWithPattern);
    bool findFile(const wchar_t* pathWithPattern);

    // Makes the next matching entry current; true when another match
    // follows. Without a further match the current entry stays and the
    // result is false, as it is without a running search.
    bool findNextFile();

    // Whether a matching entry follows the current position; the position
    // is unchanged afterwards.
    bool hasMoreMatches();

    XCWString getFileName() const { return m_name; }
    XCWString getDirectory() const { return m_directory; }
    // Directory + "/" + name.
    XCWString getFilePath() const;
    // The name up to (not including) its last "."; the whole name without
    // one; empty for a name whose only "." is its first character.
    XCWString getFileTitle() const;

    // The current entry is "." or "..".
    bool isDots() const;
    // The current entry is a directory; a symbolic link is not followed, so
    // a link to a directory is not a directory.
    bool isDirectory() const;

    void close();

private:
    bool matches(const char* name) const;
    // Reads the directory stream on to the next matching entry, which the
    // next step makes current. The search reads one match ahead instead of
    // marking the stream's position and coming back to it (telldir,
    // seekdir): a 32-bit program's telldir holds a long, too narrow for the
    // 64-bit positions some file systems and kernels hand out, and coming
    // back to a cut position repeats or loses entries.
    void readAhead();

    DIR* m_dir;
    XCWString m_directory;
    XCWString m_name;
    XCWString m_next;
    bool m_hasNext;
    XCString m_pattern;
};

// The names of the plain entries of a folder (no directory, no "." or "..")
// that match the pattern, in the order of the directory stream; none when
// the search cannot start.
std::vector<std::wstring> findPlainFileNames(const std::wstring& folder, const wchar_t* pattern = L"*");
