#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverConnection;

// The set-up file "STD-PROG.SET" of a GEPED analyser as one image in memory:
// checked and split into its blocks, its check bytes recomputed, moved
// between the analyser and the owner's work file with the bus commands and
// the ZModem workers, and its record list (the device codes the analyser
// records) rebuilt for the driver's capabilities. The rest of the image is
// the device's and travels unchanged.
//
// Image (numbers big-endian): a 154-byte header of four checked sub-blocks
// (0-25, 32-67, 68-105, 106-153; bytes 16-21 the version, 28-29 the record
// list's capacity C, 60-61 the EVQ period word, 64-65 the voltage selector,
// 142-143 the store period, 144-147 the standard-list marks); the record
// list, (C + 2) x 2 bytes (count, C entries, a 0 byte, check byte); then
// optional blocks A (200 bytes, checked), B (4, checked; bytes 0-1 the WAT
// period word), C (2: DI count and its complement), and for the TCP analyser
// D (2, the same pair rule) and E (14, checked); any further bytes are a
// tail kept as they are. A checked region's last byte is the complement of
// the 8-bit sum of the others.
//
// Results: 1 nothing done yet, 2 done, 20 not acknowledged / receive not
// started or stopped / send failed, 36 a check byte or pair is wrong, 68
// version below 22, 260 too short, receive failed or empty, work file not
// read back, "AST" never acknowledged, send not started.
class XCGEPEDSetupFile {
public:
    // What the standard record list holds for a driver.
    struct Capabilities {
        bool voltageOnly = false; // VEVI: no current entries
        int maxArmonic = 0;       // highest harmonic order
        bool voltageUnbalance = false;
        bool currentUnbalance = false;
        bool waveForm = false;
        bool multiFlicker = false;
        bool watFile = false;        // energies are kept in the WAT file
        bool neutralVoltage = false; // "VNI" enabled
        bool neutralCurrent = false; // "ANI" enabled
    };

    enum { kHeaderSize = 154 };

    // tcpCopy: the TCP analyser's image, with blocks D and E. The work file
    // of the transfers is the owner's own.
    XCGEPEDSetupFile(bool tcpCopy, const XCWString& workPath);
    virtual ~XCGEPEDSetupFile();
    XCGEPEDSetupFile(const XCGEPEDSetupFile&) = delete;
    XCGEPEDSetupFile& operator=(const XCGEPEDSetupFile&) = delete;

    // Closes and removes the work file; result 1.
    void reset();
    // Takes a copy of the image and checks and splits it; false with the
    // result set (the copy replaces the old image also then).
    bool load(const uint8_t* bytes, size_t size);
    void updateChecksums();

    // Fetches "STD-PROG.SET" from the analyser ("SZC" command, then the
    // file receiver) and loads it.
    bool readFromDevice(int station, const char* readPassword, XCDriverConnection* line);
    // Writes the image to the work file and sends it ("RZC" command, the
    // file sender, then "AST" with the write password, up to 3 times).
    bool writeToDevice(int station, const char* readPassword, const char* writePassword,
                       XCDriverConnection* line);

    // The number of entries the standard list may hold for the driver.
    int recordListBound(const Capabilities& driver) const;
    // Replaces the record list by the standard list and sets the marks.
    bool rebuildRecordList(const Capabilities& driver);
    // The four marks are 1 and the stored count is the bound.
    bool isStandardRecordList(const Capabilities& driver) const;
    bool hasStandardMarks() const;

    int getResult() const { return m_result; }
    const uint8_t* getImage() const { return image.data(); }
    size_t imageSize() const { return image.size(); }
    const XCWString& getWorkPath() const { return m_workPath; }

    // Header fields (0 without an image).
    int getVersion() const;
    unsigned getRecordCapacity() const { return word(28); }
    unsigned getEvqPeriodWord() const { return word(60); }
    unsigned getVoltageSelector() const { return word(64); }
    unsigned getStorePeriod() const { return word(142); }
    // The record list's count and entry i (0-based).
    unsigned getRecordCount() const { return word(kHeaderSize); }
    unsigned getRecordEntry(int i) const { return word(kHeaderSize + 2 + 2 * i); }
    bool hasBlockB() const { return blockB.length > 0; }
    unsigned getWatPeriodWord() const { return hasBlockB() ? word(blockB.start) : 0; }
    // The DI count of block C (unsigned, at most 20); 0 without block C.
    int getDigitalInputCount() const;

    // The pauses of the transfers (1 s before a transfer, 500 ms between
    // "AST" attempts) and the longest wait for a worker, for tests.
    void setPauses(uint32_t beforeTransferMs, uint32_t betweenAttemptsMs) {
        m_pauseMs = beforeTransferMs;
        m_retryPauseMs = betweenAttemptsMs;
    }
    void setWorkerAnswerTimes(int answerMs, int receiveStartMs) {
        m_answerMs = answerMs;
        m_receiveStartMs = receiveStartMs;
    }

private:
    struct View {
        size_t start = 0;
        size_t length = 0;
    };

    unsigned word(size_t at) const;
    bool command(int station, const char* password, const char* text, XCDriverConnection* line) const;
    bool fail(int result);

    bool m_tcp;
    std::vector<uint8_t> image;
    View recordList, blockA, blockB, blockC, blockD, blockE, tail;
    XCWString m_workPath;
    int m_fd;
    int m_result;
    uint32_t m_pauseMs;
    uint32_t m_retryPauseMs;
    int m_answerMs;
    int m_receiveStartMs;
};
