#pragma once

#include "drivers/lines/XCDeviceTransaction.h"

// A request and its answer on the maker's ASCII bus: one line of printable
// text, "$", the station in two or more decimal digits, the command text,
// two upper-case hexadecimal check characters (the byte sum of everything
// before them, modulo 256) and a line feed. The answer has the same shape
// and is written over the request from offset 0.
//
// A builder whose text, with its check characters, line feed and the NUL
// behind them, would not fit the 1024-byte frame writes nothing: it returns
// 0 and leaves the transaction cleared (status NONE), so nothing goes on the
// line.
class XCZelBusTransaction : public XCDeviceTransaction {
public:
    static constexpr int FRAME_SIZE = 1024;

    XCZelBusTransaction();
    ~XCZelBusTransaction() override;

    int getStatus() const override { return m_status; }
    int getRequestLength() const override { return m_requestLength; }
    uint8_t* getFrame() override { return m_frame; }
    const uint8_t* frame() const { return m_frame; }
    void feedSerialAnswer(const uint8_t* bytes, int count) override;
    // 1 while the answer ends at its line feed; else what is still missing.
    int getBytesExpected() const override;
    int getPreSendDelay() const override { return 40; }
    int getAnswerTimeout() const override { return 4000; }
    void setStatus(int status) override { m_status = status; }
    int getExtraResult() const override { return 1; }

    // Each returns the request length (check characters and line feed
    // included), or 0 when the text does not fit the frame. An expected
    // length of 0 or less takes the answer up to its first line feed.
    int buildCommandWithLength(int station, const char* command, const char* parameters, int expectedLength,
                               bool ackExpected);
    int buildCommand(int station, const char* command, const char* parameters, bool ackExpected);
    int buildShortCommand(int station, const char* command, int expectedLength, bool ackExpected);
    int buildShortCommandAnyLength(int station, const char* command, bool ackExpected);
    // "$<station><command><number:4 digits><count:2 digits>"; the answer holds
    // count bytes (byteCount) or count 8-character items, plus 10.
    int buildReadCommand(int station, const char* command, int number, int count, bool byteCount);

    int getReceivedCount() const { return m_received; }
    int getStation() const { return m_station; }
    int getExpectedLength() const { return m_expected; }
    bool isAckExpected() const { return m_ackExpected; }

    // True when the answer of length bytes (line feed included) carries the
    // right check characters; false below 4 bytes.
    static bool checkAnswerSum(const uint8_t* answer, int length);

private:
    // Takes the formatted text (length bytes at the start of the frame, or
    // -1 when it did not fit), adds the check characters, line feed and NUL.
    int appendCheckAndTerminator(int length, int station, int expectedLength, bool ackExpected);
    void clear();
    void judgeAnswer();

    uint8_t m_frame[FRAME_SIZE];
    int m_status;
    int m_requestLength;
    int m_expected;
    int m_received;
    int m_station;
    bool m_ackExpected;
};
