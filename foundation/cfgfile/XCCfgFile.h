#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/XCStringT.h"

// A grouped text configuration file: after the header line "ASCII\r\n", a
// tree of named groups in braces holding key = "value" entries:
//
//   ASCII
//   device
//   {
//     id="2"
//     channel
//     {
//       name="in\/out"
//     }
//   }
//
// Identifiers are the letters, digits and underscores met since the previous
// token (anything else outside a value is skipped). A value runs between
// double quotes; inside it a backslash or a slash escapes ", / or \ (that
// character), n (line feed) and r (carriage return); any other escaped
// character is dropped with its escape, and raw control characters are
// dropped. Values are UTF-8. Entries and group ends outside every group are
// ignored.
class XCCfgFile {
public:
    class XCEntry {
    public:
        XCEntry(const XCWString& key, const XCWString& value);
        XCEntry(const XCEntry& other) = default;
        XCEntry& operator=(const XCEntry& other) = default;

        const XCWString& getKey() const { return m_key; }
        const XCWString& getValue() const { return m_value; }
        void setValue(const XCWString& value) { m_value = value; }

    private:
        XCWString m_key;
        XCWString m_value;
    };

    class XCGroup {
    public:
        typedef std::vector<XCGroup*>::const_iterator GroupIterator;
        typedef std::vector<XCEntry*>::const_iterator EntryIterator;

        XCGroup();
        explicit XCGroup(const XCWString& name);
        // Copies the name, every subgroup (deeply) and every entry in order.
        XCGroup(const XCGroup& other);
        XCGroup& operator=(const XCGroup& other) { return assign(other); }
        virtual ~XCGroup();

        // Replaces this group's name and content by a deep copy of other's;
        // assigning a group to itself (or to one of its own subgroups) is
        // safe, as the copy is made before the old content goes.
        XCGroup& assign(const XCGroup& other);
        // Deletes every subgroup and every entry.
        virtual void clear();

        const XCWString& getName() const { return m_name; }
        void setName(const XCWString& name) { m_name = name; }

        // Appends a new empty subgroup and returns it.
        XCGroup* addGroup(const XCWString& name);
        // Unlinks and deletes one of this group's subgroups; anything else
        // is left alone.
        void removeGroup(XCGroup* group);

        // The first entry with the key, or null.
        XCEntry* findEntry(const XCWString& key) const;
        // The first such entry's value, or the default.
        XCWString getValue(const XCWString& key, const XCWString& defaultValue) const;
        // Unlinks and deletes the first entry with the key, if any.
        void removeEntry(const XCWString& key);

        // The group at a path of steps separated by "/"; each step is a
        // name or name:key='value' (the subgroup whose first entry with the
        // key holds the value; a missing entry counts as empty). The first
        // subgroup that matches a step is taken. Null when nothing matches
        // or the path is malformed.
        XCGroup* findGroup(const XCWString& path) const;
        // The path formatted first (at most 255 characters; a longer path
        // gives null).
        XCGroup* findGroupFormat(const wchar_t* format, ...) const;

        GroupIterator groupsBegin() const { return m_groups.begin(); }
        GroupIterator groupsEnd() const { return m_groups.end(); }
        int32_t groupCount() const { return static_cast<int32_t>(m_groups.size()); }
        EntryIterator entriesBegin() const { return m_entries.begin(); }
        EntryIterator entriesEnd() const { return m_entries.end(); }

    private:
        friend class XCCfgFile;
        void addEntry(const XCWString& key, const XCWString& value);
        XCGroup* findStep(const wchar_t* path) const;

        XCWString m_name;
        std::vector<XCEntry*> m_entries;
        std::vector<XCGroup*> m_groups;
    };

    // The reading state: an open stream and the last token.
    class XCReader {
    public:
        enum TokenType {
            TokenNone = 0,
            TokenGroupStart = 1,
            TokenGroupEnd = 2,
            TokenEntry = 3,
            TokenError = 4
        };

        XCReader();
        ~XCReader();
        XCReader(const XCReader&) = delete;
        XCReader& operator=(const XCReader&) = delete;

        // Opens the file and checks the header; false when it cannot be
        // opened or does not start with "ASCII\r\n".
        bool open(const XCWString& path);
        void close();
        // Reads the next token; TokenNone at the end of the file.
        TokenType readToken();

        TokenType getType() const { return m_type; }
        const XCWString& getGroupName() const { return m_groupName; }
        const XCWString& getKey() const { return m_key; }
        const XCWString& getValue() const { return m_value; }

    private:
        bool readValue();

        FILE* m_file;
        TokenType m_type;
        XCWString m_groupName;
        XCWString m_key;
        XCWString m_value;
    };

    // Writes a file in the same layout: each line indented by two spaces per
    // open group and ended with CR LF, as UTF-8. The file is replaced
    // atomically when it is closed; until then the old file stays.
    class XCWriter {
    public:
        XCWriter();
        // Closes (and so commits) a file still open.
        ~XCWriter();
        XCWriter(const XCWriter&) = delete;
        XCWriter& operator=(const XCWriter&) = delete;

        // Starts the file, creating its missing folders when needed, and
        // writes the header. False when it cannot be created.
        bool open(const XCWString& path);
        // The indentation, the text and CR LF.
        void writeLine(const wchar_t* text);
        // The name line and a "{" line; then one level deeper.
        void beginGroup(const wchar_t* name);
        // One level up (closing more groups than were opened stays at level
        // 0 and clears the ok flag), then a "}" line.
        void endGroup();
        // Replaces the file with what was written. False when a write failed
        // or the file could not be replaced (the old file then stays).
        bool close();
        // No write failed and no group was closed too often.
        bool isOk() const { return m_ok; }

    private:
        void writeBytes(const XCString& bytes);

        XCAtomicFile m_file;
        int32_t m_indent;
        bool m_ok;
    };

    XCCfgFile();
    XCCfgFile(const XCCfgFile& other);
    XCCfgFile& operator=(const XCCfgFile& other);
    virtual ~XCCfgFile();

    // Clears the modified flag, stores the path and empties the tree.
    void clear(const XCWString& path);
    // Clears with the path and reads the file. False when it cannot be
    // opened, has the wrong header or holds an error at the top level (the
    // groups read before it stay). A broken group inside is dropped alone.
    bool load(const XCWString& path);

    const XCWString& getPath() const { return m_path; }
    XCGroup& getRootGroup() { return m_root; }
    const XCGroup& getRootGroup() const { return m_root; }
    void setModified(bool modified) { m_modified = modified; }
    bool isModified() const { return m_modified; }

    XCGroup* addGroup(const XCWString& name) { return m_root.addGroup(name); }
    XCGroup* findGroup(const XCWString& path) const { return m_root.findGroup(path); }
    XCGroup* findGroupFormat(const wchar_t* format, ...) const;

private:
    // Reads a group's content up to its closing brace; false when the file
    // ends first, an error token comes or the nesting is too deep.
    static bool readGroupContent(XCReader& reader, XCGroup& group, int depth);

    XCWString m_path;
    XCGroup m_root;
    bool m_modified;
};
