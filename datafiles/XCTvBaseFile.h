#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "datafiles/StdValueCodes.h"
#include "datafiles/XCFile.h"
#include "foundation/time/XCDateTime.h"

class XCValue;

// Common part of the typed-field data files (TVF with a declared record
// layout, TVV with self-describing records): the descriptor, the record
// buffer, the field-word format and the first and last record dates.
//
// A "layout" object describes a file to create (writer tag, id bits and, for
// TVF, the fields); a data object opens an existing file to read or append.
class XCTvBaseFile : public XCFile {
public:
    explicit XCTvBaseFile(bool layout);
    ~XCTvBaseFile() override;

    int open(const XCWString& path, bool readOnly) override { return openFile(path, readOnly); }
    void close() override { closeFile(); }
    bool isOpen() const override { return isFileOpen(); }
    const XCDateTime& firstRecordDate() override { return m_firstDate; }
    const XCDateTime& lastRecordDate() override { return m_lastDate; }
    int recordCount() override { return m_count; }
    // Removes exactly the records dated from <= date < to.
    int deleteRecords(const XCDateTime& from, const XCDateTime& to) override {
        return deleteRecordRange(from, to);
    }

    // Opens an existing file (never creates one) and reads its header; 1 on
    // success, 0 (and closed) on failure.
    virtual int openFile(const XCWString& path, bool readOnly);
    virtual int closeFile();
    virtual bool isFileOpen() const { return m_fd >= 0; }
    virtual int dateFieldOffset() const = 0;
    virtual int periodFieldOffset() const = 0;
    virtual int deleteRecordRange(const XCDateTime& from, const XCDateTime& to) = 0;
    virtual void reset();

    // Id bits of the field words (8 to 16); refused for an open layout
    // object.
    bool setIdBits(int n);
    int getIdBits() const { return m_idBits; }
    // Writer tag of a file to create; only for a layout object not open.
    bool setWriterTag(int32_t tag);
    int32_t getWriterTag() const { return m_writerTag; }
    int32_t getVersion() const { return m_version; }
    const XCWString& getPath() const { return m_path; }

    // Encodes a field of the record being built (key as each kind names
    // it); setFieldDouble gives the value as a number.
    // `stored`, when given, says how a number went in (encodeTvField).
    virtual bool setField(int key, int type, const XCValue& value, StoredNumber* stored = nullptr) = 0;
    bool setFieldDouble(int key, int type, double value, StoredNumber* stored = nullptr);

    // Date, period (seconds, -1 when undecodable) and start (date minus
    // period) of the current record.
    bool getRecordDate(XCDateTime& date) const;
    int recordPeriodSeconds() const;
    bool getRecordStartDate(XCDateTime& date) const;

    // Field word: the id in the bits idBits..31, the size in the bits below.
    uint32_t fieldWord(uint32_t id, uint32_t size) const;
    uint32_t fieldWordId(uint32_t word) const { return (word & m_idMask) >> m_idBits; }
    uint32_t fieldWordSize(uint32_t word) const { return word & m_sizeMask; }
    // Whether id and size fit into a field word unchanged.
    bool fitsFieldWord(int64_t id, int64_t size) const;

    // Search over items first..last in date order, dateOf giving an item's
    // date: mode 1 the item at or before the date, 2 at or after, 3 the
    // nearest within 365 days; -1 when none. A date before the first item
    // gives the first item in mode 1, one after the last the last item in
    // mode 2 (callers rely on this clamping). With strictBounds a low or high
    // item that cannot be read or misses the condition gives -1.
    static int searchByDate(int first, int last, const XCDateTime& firstDate, const XCDateTime& lastDate,
                            const XCDateTime& date, int mode, bool strictBounds,
                            const std::function<bool(int, XCDateTime&)>& dateOf);

protected:
    virtual bool readHeader() = 0;
    void updateIdMasks();
    // Header bytes 5 to 12 of both kinds: version (3 bytes), writer tag,
    // idBits (a value outside 8 to 16 keeps the current one).
    void putHeaderTail(uint8_t* header) const;
    void takeHeaderTail(const uint8_t* header);
    // Checks common to both kinds of deletion; -1 to fail, 0 when there is
    // nothing to do (success), 1 to go on.
    int checkDeleteRange(const XCDateTime& from, const XCDateTime& to) const;
    // Creates the new file with its header (it must not exist, or hold less
    // than a header); false, with nothing left behind, when a write fails.
    static bool writeNewFile(const XCWString& path, const std::vector<uint8_t>& header);
    bool isLayout() const { return m_layout; }

    int m_fd = -1;
    bool m_readOnly = false;
    XCWString m_path;
    int32_t m_writerTag = -1;
    bool m_layout;
    bool m_dirty = false;
    int m_idBits = 16;
    uint32_t m_idMask = 0xFFFF0000u;
    uint32_t m_sizeMask = 0x0000FFFFu;
    int32_t m_version = 65536;
    std::vector<uint8_t> m_buffer;
    int m_current = -1;
    int m_count = 0;
    XCDateTime m_firstDate;
    XCDateTime m_lastDate;
    int64_t m_headerLength = 0;
};
