#pragma once

#include <atomic>
#include <cstdint>

#include "model/variables/XCVSVariable.h"

// Kind 3: mirrors a variable of another engine. The name's part before its
// first "." names the remote device, the whole name the remote variable;
// both can be replaced. The remote-engine driver stores its millisecond
// clock in the update stamp each time a value arrives (0: none has), so a
// reader can tell a value the remote server answered lately from an old one.
class XCVSVariableRemote : public XCVSVariable {
public:
    XCVSVariableRemote(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableRemote() override;

    int32_t getKind() const override;

    const XCWString& getDevice() const { return m_device; }
    const XCWString& getRemoteName() const { return m_remoteName; }
    // A null text changes nothing.
    void setDevice(const wchar_t* device);
    void setRemoteName(const wchar_t* remoteName);
    // True when the variable's name is not the remote name.
    bool differsFromRemoteName() const;

    int32_t getUpdateStamp() const { return m_updateStamp.load(); }
    void setUpdateStamp(int32_t stamp) { m_updateStamp.store(stamp); }

    // The millisecond tick of the last local read (0: never read); written
    // by request threads, read by the driver's worker.
    uint32_t getLastAccessTick() const { return m_lastAccessTick.load(); }
    void setLastAccessTick(uint32_t tick) { m_lastAccessTick.store(tick); }

    // The decimals the remote server shows the variable with, which its
    // display set-up may make other than the value's own (500: it gave
    // none, and the value's own are shown).
    int32_t getShownDecimals() const { return m_shownDecimals; }
    void setShownDecimals(int32_t decimals) { m_shownDecimals = decimals; }

private:
    XCWString m_device;
    XCWString m_remoteName;
    std::atomic<int32_t> m_updateStamp;
    std::atomic<uint32_t> m_lastAccessTick{0};
    int32_t m_shownDecimals = 500;
};
