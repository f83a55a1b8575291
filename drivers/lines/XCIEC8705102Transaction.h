#pragma once

#include "drivers/lines/XCDeviceTransaction.h"

// The link layer of IEC 870-5-102 (integrated totals) in FT1.2 frames: fixed
// frames (0x10, C, link address low and high, sum, 0x16) and variable frames
// (0x68, L, L, 0x68, C, link address, ASDU, sum, 0x16) with the unbalanced
// link procedure. One object serves a whole exchange with a meter: every
// frame built alternates the frame count bit (FCB) for the next one.
//
// A frame whose user data would not fit its one-byte length field (more
// than 252 bytes), and an ASDU kind outside 0 to 29, are refused: the
// builder returns 0 and leaves the transaction cleared (status NONE).
class XCIEC8705102Transaction : public XCDeviceTransaction {
public:
    static constexpr int FRAME_SIZE = 384;
    static constexpr int MAX_USER_DATA = 252;
    static constexpr int ASDU_KINDS = 30;
    // Control bases: PRM and FCV set, FCB clear or set.
    static constexpr int CONTROL_FCB_CLEAR = 0x50;
    static constexpr int CONTROL_FCB_SET = 0x70;

    XCIEC8705102Transaction();
    XCIEC8705102Transaction(int linkAddress, int asduAddress, uint32_t accessKey);
    ~XCIEC8705102Transaction() override;

    int getStatus() const override { return m_status; }
    int getRequestLength() const override { return m_requestLength; }
    uint8_t* getFrame() override { return m_frame; }
    const uint8_t* frame() const { return m_frame; }
    void feedSerialAnswer(const uint8_t* bytes, int count) override;
    int getBytesExpected() const override;
    int getPreSendDelay() const override { return 40; }
    int getAnswerTimeout() const override { return 1000; }
    void setStatus(int status) override { m_status = status; }
    int getExtraResult() const override { return 5; }

    // A fixed frame when length is 0, else a variable frame with the user
    // data; returns the frame length, 0 when refused.
    int buildFrame(int functionCode, int length, const uint8_t* userData);
    // The ASDU of the kind (0 to 29) with the caller's bytes where the kind
    // takes them, sent with function code 3; returns the frame length, 0
    // when refused.
    int buildAsdu(int kind, const uint8_t* bytes, int count);
    // Undoes one alternation of the FCB, so that a request repeated after a
    // time-out carries the same FCB as the first try.
    void toggleFcb();

    // The answer's cause of transmission (offset 9) when more than 10 bytes
    // came, else 255.
    int getCauseOfTransmission() const;
    // Copies the answer (its expected length, never more than was received)
    // and returns the number of bytes copied.
    int copyAnswer(uint8_t* destination) const;

    int getReceivedCount() const { return m_received; }
    int getControlBase() const { return m_controlBase; }
    int getLinkAddress() const { return m_linkAddress; }
    int getAsduAddress() const { return m_asduAddress; }
    void setLinkAddress(int address) { m_linkAddress = address; }
    void setAsduAddress(int address) { m_asduAddress = address; }
    void setAccessKey(uint32_t key) { m_accessKey = key; }
    // The variable structure qualifier of the ASDUs built from now on
    // instead of their kind's (the number of entries of a block the caller
    // sends); -1 gives every kind its own again.
    void setQualifier(int qualifier) { m_qualifier = qualifier; }

    // The sum rule of both frame kinds over the first length bytes: from
    // offset 4 for a variable frame (starts 0x68 ... 0x68), else from 1.
    static int frameSum(const uint8_t* frame, int length);

private:
    void clear();
    void judgeAnswer();

    uint8_t m_frame[FRAME_SIZE];
    int m_status;
    int m_requestLength;
    int m_received;
    int m_linkAddress;
    int m_asduAddress;
    uint32_t m_accessKey;
    int m_expected;
    int m_controlBase;
    int m_qualifier = -1;
};
