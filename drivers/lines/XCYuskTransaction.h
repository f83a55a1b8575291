#pragma once

#include "drivers/lines/XCDeviceTransaction.h"
#include "foundation/text/XCStringT.h"

// Requests and answers of the tag readers' bus: station, command, data and
// the 8-bit sum of the bytes before it; an answer starts with the station
// and ends with the complement of the 8-bit sum of the bytes before it. The
// command byte of the request (the request kind) decides how the answer is
// recognised.
class XCYuskTransaction : public XCDeviceTransaction {
public:
    static constexpr int FRAME_SIZE = 384;
    static constexpr int MAX_BLOCKS = 23; // count x 16 + 7 answer bytes fit the frame

    XCYuskTransaction();
    ~XCYuskTransaction() override;

    int getStatus() const override { return m_status; }
    int getRequestLength() const override { return m_requestLength; }
    uint8_t* getFrame() override { return m_frame; }
    const uint8_t* frame() const { return m_frame; }
    void feedSerialAnswer(const uint8_t* bytes, int count) override;
    int getBytesExpected() const override;
    int getPreSendDelay() const override { return 10; }
    int getAnswerTimeout() const override { return 500; }
    void setStatus(int status) override { m_status = status; }
    int getExtraResult() const override { return 7; }

    // Each builder returns the request length; the block requests return 0
    // and leave the transaction cleared (status NONE) for a count whose
    // answer would not fit the frame (more than 23 blocks).
    int buildIdentify(int station);
    int buildReadTag(int station, bool longForm);
    // The six key bytes go out last stored byte first.
    int buildLoadKey(int station, const uint8_t key[6]);
    // serial: four bytes, most significant first, or null for none.
    int buildReadBlocks(int station, bool keyB, int block, int count, const uint8_t* serial);
    int buildWriteBlock(int station, bool keyB, int block, int count, const uint8_t serial[4],
                        const uint8_t data[16]);
    int buildCommandZero(int station);
    int buildSimpleCommand(int station, int command);
    int buildCommand18(int station, int value);
    int buildCommand20(int station, int value);
    int buildCommand24(int station, int value);

    // Bytes 1 and 2 of the answer; -1 when they were not received.
    int getAnswerByte1() const;
    int getAnswerByte2() const;
    bool getTagNumber(double& number) const;
    bool getTagText(XCString& text) const;
    bool getTagTextWide(XCWString& text) const;
    // False for a refused answer (byte 1 is 1); otherwise copies the answer
    // (its expected length, never more than was received).
    bool copyAnswer(uint8_t* destination, int& length) const;

    int getReceivedCount() const { return m_received; }
    int getExpectedLength() const { return m_expected; }
    int getRequestKind() const { return m_kind; }

private:
    int finish(int length, int station, int kind, int expected);
    bool isComplete() const;
    bool hasTag() const;
    int block(int station, int command, bool keyB, int blockNumber, int count, const uint8_t* serial,
              const uint8_t* data);

    uint8_t m_frame[FRAME_SIZE];
    int m_status;
    int m_requestLength;
    int m_expected;
    int m_received;
    int m_station;
    int m_kind;
};
