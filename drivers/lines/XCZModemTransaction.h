#pragma once

#include <cstdint>
#include <cstdio>

#include "drivers/lines/XCDeviceTransaction.h"

// One step of a ZModem file transfer: each builder puts one frame (or
// nothing) into the transaction and chooses what answer to wait for; the
// line sends it and feeds the answer byte by byte to the recogniser, and
// parseAnswer decodes the answer into a result code (the RESULT_ values).
// The sending and receiving transfers that chain these steps are
// XCZModemTransfer's.
//
// Headers and subpackets follow the public ZModem protocol: hexadecimal
// headers with CRC-16, binary headers with CRC-16 ("A") or CRC-32 ("C"),
// data subpackets ended by ZCRCE, ZCRCG, ZCRCQ or ZCRCW, and ZDLE escapes.
class XCZModemTransaction : public XCDeviceTransaction {
public:
    // The frame holds the largest subpacket a 1024-byte buffer announces
    // with every byte escaped, its CRC and a header.
    static constexpr int FRAME_SIZE = 4096;
    static constexpr int DATA_SIZE = 2048;
    static constexpr int DEFAULT_ANSWER_TIMEOUT = 10000;

    enum Char : uint8_t {
        ZPAD = '*',
        ZDLE = 0x18,
        ZBIN = 'A',
        ZHEX = 'B',
        ZBIN32 = 'C',
        ZCRCE = 'h',
        ZCRCG = 'i',
        ZCRCQ = 'j',
        ZCRCW = 'k',
        XON = 0x11,
        XOFF = 0x13,
    };
    enum FrameType : int {
        ZRQINIT = 0,
        ZRINIT = 1,
        ZACK = 3,
        ZFILE = 4,
        ZFIN = 8,
        ZRPOS = 9,
        ZDATA = 10,
        ZEOF = 11,
        ZCAN = 16,
    };
    enum Result : int {
        RESULT_RQINIT = 0,
        RESULT_RINIT_AFTER_EOF = 1,
        RESULT_PROCEED = 3,
        RESULT_REJECTED = 6,
        RESULT_FIN = 8,
        RESULT_EOF = 11,
        RESULT_CANCEL = 16,
        RESULT_DATA_GO_ON = 105,
        RESULT_DATA_ACK = 106,
    };

    XCZModemTransaction();
    ~XCZModemTransaction() override;

    int getStatus() const override { return m_status; }
    int getRequestLength() const override { return m_requestLength; }
    uint8_t* getFrame() override { return m_frame; }
    const uint8_t* frame() const { return m_frame; }
    void feedSerialAnswer(const uint8_t* bytes, int count) override;
    // 1 while an answer is awaited (the line then reads byte by byte and
    // leaves whatever follows a complete frame unread), else 0.
    int getBytesExpected() const override { return m_readLimit; }
    int getPreSendDelay() const override { return 40; }
    int getAnswerTimeout() const override { return m_answerTimeout + m_extraAnswerTime; }
    // Loads the cancel frame, then stores the status: a failed step leaves
    // the transaction ready to cancel the transfer.
    void setStatus(int status) override;
    int getExtraResult() const override { return 2; }

    void buildTransferStart();
    void buildFileHeader(const char* name, long size);
    // The next data frame of the file from the current position; false when
    // the file cannot be read there (nothing is then built).
    bool buildDataFrame(FILE* file);
    void buildHexHeader(int type, int p0, int p1, int p2, int p3);
    // As buildHexHeader, awaiting the sender's "OO".
    void buildFinalHexHeader(int type, int p0, int p1, int p2, int p3);
    // A ZACK header; the answer awaited is the next data subpacket.
    void buildAckAndContinue(int p0, int p1, int p2, int p3);
    // Sends nothing; awaits the next data subpacket (continueData) or the
    // sender's "rz" line.
    void prepareAnswerOnly(bool continueData);
    // Sends nothing; awaits the next header (the answer to a frame sent
    // before, still on its way).
    void prepareHeaderOnly();
    void buildOverAndOut();
    void buildCancel();

    int parseAnswer();

    const uint8_t* getData() const { return m_data; }
    int getDataLength() const { return m_dataLength; }
    int getReceivedCount() const { return m_received; }
    uint32_t getPosition() const { return m_position; }
    void setPosition(uint32_t position) { m_position = position; }
    // The fields of a received ZFILE subpacket; the first is the length.
    long getFileInformation(int index) const { return index >= 0 && index < 7 ? m_fileInfo[index] : 0; }
    int getMaxFrameLength() const { return m_maxFrameLength; }
    bool isEndOfFileSent() const { return m_eofSent; }
    bool isCrc32() const { return m_crc32; }
    void setExtraAnswerTime(int ms) { m_extraAnswerTime = ms; }
    int getExtraAnswerTime() const { return m_extraAnswerTime; }
    // The base answer time-out (10 s unless a caller shortens it).
    void setAnswerTimeout(int ms) { m_answerTimeout = ms; }
    // The next data frame starts with a ZDATA header at the current position
    // (at the start and after the receiver asked for a position).
    void requestDataHeader() { m_dataHeader = true; }

    static uint16_t crc16(const uint8_t* bytes, int n, uint16_t crc = 0);
    static uint32_t crc32(const uint8_t* bytes, int n);
    // True for the bytes sent as ZDLE and the byte XOR 0x40.
    static bool needsEscape(uint8_t b);

private:
    void begin(int readLimit);
    void put(uint8_t b);
    void putEscaped(uint8_t b);
    void putHexHeader(int type, int p0, int p1, int p2, int p3);
    void putBinaryHeader(int type, uint32_t position);
    bool complete();

    int parseHexHeader(int at);
    int parseBinaryHeader(int at, bool crc32);
    int parseFileInformation(int at, bool crc32);
    int parseData(int at);
    // The next unescaped byte at at (advanced); -1 past the answer, -2 for a
    // cancel (five ZDLE in a row).
    int unescaped(int& at) const;

    uint8_t m_frame[FRAME_SIZE];
    uint8_t m_data[DATA_SIZE];
    int m_dataLength;
    int m_received;
    int m_status;
    int m_requestLength;
    int m_readLimit;
    uint32_t m_position;
    long m_fileInfo[7];
    int m_maxFrameLength;
    int m_extraAnswerTime;
    int m_answerTimeout;
    bool m_crc32;
    bool m_eofSent;
    bool m_continueData;
    bool m_waitRz;
    bool m_waitHeader;
    bool m_waitOO;
    bool m_dataHeader;
    // Recogniser state: last marker byte (-1 none), subpacket end (-1 none),
    // bytes left to count, counting flag, ZDLE bytes in a row while waiting
    // for a header.
    int m_marker;
    int m_subpacketEnd;
    int m_left;
    bool m_counting;
    int m_cancelRun;
};
