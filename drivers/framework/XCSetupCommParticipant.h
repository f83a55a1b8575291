#pragma once

class XCDriverConnection;
class XCDriverDevice;

// What the connection set-up needs of a first-level driver that is no line:
// a container (an inner device behind its own connection), a device box
// with an own RS-485 line for the devices configured under it, or a device
// that is its own TCP/UDP-to-RS-485 converter line. The family classes that
// the set-up can bring to a speed implement it beside their driver class;
// the set-up finds it with a type test. A driver without it gets no job.
class XCSetupCommParticipant {
public:
    enum Kind {
        // A container: one inner device on the container's connection.
        SetupContainer = 1,
        // A box whose own RS-485 line carries the devices configured under it.
        SetupEmbedded = 2,
        // A device that is its own converter line for the devices under it.
        SetupTcpDevice = 3,
        // A container whose connection is set with the line parameters only.
        SetupVugur = 4,
    };

    virtual ~XCSetupCommParticipant() = default;

    virtual Kind getSetupKind() const = 0;
    // The line the set-up drives at the chosen speed (not owned); null when
    // the driver has none, and the job then does nothing.
    virtual XCDriverConnection* getSetupLine() = 0;
    // A container's inner device (not owned); null for the other kinds.
    virtual XCDriverDevice* getSetupDevice() { return nullptr; }
    // Whether the line side can run at the termios speed code.
    virtual bool isSetupBaudRateSupported(int speedCode) const {
        (void)speedCode;
        return false;
    }
    // Whether the device's speed can be changed through the driver.
    virtual bool canSetupSetBaudRate() const { return false; }
};
