#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverConnection;
class XCDriverDevice;
class XCHttpTaskProgress;
class XCSetupCommParticipant;
class XmlDocument;
class XmlNode;

// Brings every RS-485 line of an application, and every device on it, to one
// common speed while the engine is stopped and no driver of the
// communication system exists. One job per first-level "device" element of
// the "commSystem" node that the set-up knows: it builds temporary drivers
// from the element, chooses a target speed, searches each device at the
// speeds it supports, tells it to change to the target, sets the line (the
// serial port or the converter) to the target and records the speed of a
// serial line as "comBaudRate" in the element. Devices that cannot be
// brought to the target become "warning" elements under "warnings" in the
// answer document.
//
// Speeds are termios codes: 12 4800, 13 9600, 14 19200, 15 38400,
// 4097 57600, 4098 115200.
//
// Threads: run works in the caller's thread and publishes the progress; each
// job runs in a thread of its own and is joined when it is destroyed. The
// state and weight words are atomics written by the job's thread and read by
// run; a job's device list is guarded by its device mutex; warnings of every
// job go to the one answer document under the warnings mutex.
class XCSetupCommSystem {
public:
    class XCSetupConnection;
    class XCSetupConnectionDevices;
    class XCSetupConnectionContainer;
    class XCSetupConnectionEmbeddedDevice;
    class XCSetupConnectionTCPDevice;
    class XCSetupConnectionVUGURDevice;
    class XCSetupConnectionConverter;

    // The weight a job starts with and that each device adds.
    static constexpr int kWeightStep = 19;
    // The job states.
    enum State { Starting = 1, Running = 2, SearchOver = 3, Finished = 4 };

    XCSetupCommSystem();
    // Deletes every job (each joins its thread and deletes its drivers).
    virtual ~XCSetupCommSystem();
    XCSetupCommSystem(const XCSetupCommSystem&) = delete;
    XCSetupCommSystem& operator=(const XCSetupCommSystem&) = delete;

    // Creates and loads a job for each "device" child, in document order,
    // whose "driver" names a kind of line the set-up knows; a job that does
    // not load is dropped. The element is written into later, so it must
    // outlive the set-up. Always true.
    bool buildJobs(XmlNode* commSystem);
    // Starts the jobs and publishes the progress (title 33850, 0 to 100 %)
    // about every 50 ms until every job has finished.
    void run(XCHttpTaskProgress& progress, XmlDocument& answer);
    // Appends a warning under the answer's "warnings" element: type
    // "DEVICE_CAN_NOT_SET_BAUDRATE" (canSet false) or
    // "DEVICE_ERROR_SET_BAUDRATE", name, class, connection and the target in
    // bit/s. False without an answer document.
    bool addWarning(const XCWString& deviceName, const XCWString& deviceType, const XCWString& lineName,
                    int targetCode, bool canSet);

    // Appends a loaded job (owned).
    void addJob(XCSetupConnection* job) { m_jobs.push_back(job); }
    size_t getJobCount() const { return m_jobs.size(); }
    XCSetupConnection* getJob(size_t index) const { return m_jobs[index]; }

    // The bit/s text of a termios speed code for "comBaudRate": "115200",
    // "57600", "38400", "9600", "4800", and "19200" for any other code.
    static const wchar_t* comBaudRateText(int speedCode);
    // The speed code of a "baudRate" text: one of the six texts exactly,
    // else 0.
    static int speedCodeOfText(const XCWString& text);

    // Shortens the pauses of the speed steps and of the progress loop
    // (tests); the defaults are 100 and 50 ms.
    static void setStepPauseMs(int stepMs, int pollMs);

private:
    std::mutex m_warningsMutex;
    std::vector<XCSetupConnection*> m_jobs;
    XmlDocument* m_answer = nullptr;
};

// The base of every job: a temporary first-level driver built from the
// job's element, a progress weight and a state.
class XCSetupCommSystem::XCSetupConnection {
public:
    explicit XCSetupConnection(XCSetupCommSystem& owner);
    // Joins the thread, then deletes the temporary driver.
    virtual ~XCSetupConnection();
    XCSetupConnection(const XCSetupConnection&) = delete;
    XCSetupConnection& operator=(const XCSetupConnection&) = delete;

    // Creates the temporary driver of the element's "driver" and loads it
    // from the element; false when either fails.
    virtual bool load(XmlNode* element);
    // Starts the job's thread and waits until it runs; true at once when it
    // runs. False when no thread could be made: the job is then finished.
    virtual bool start();
    // Ends the speed search after the speed in hand.
    virtual void requestStop();
    // True once the thread has done its work.
    virtual bool isFinished();
    // The thread body: choose the target, then apply it.
    virtual void run();
    // The target from "baudRate" when it is one of the six texts; the
    // derived jobs choose from their devices otherwise.
    virtual bool chooseBaudRate();
    virtual void apply() = 0;
    // Sets the line to the speed: a UDP, FERUL or LELUN+ converter through
    // its set-up client (at the element's "address" and "socketCfg"), a
    // serial line with its line parameters; other lines stay as they are.
    virtual void setLineBaudRate(XCDriverConnection* line, int speedCode);
    // "comBaudRate" of the element, for a serial line only.
    void writeComBaudRate(XCDriverConnection* line, int speedCode);

    int getWeight() const { return m_weight.load(); }
    int getState() const { return m_state.load(); }
    int getTarget() const { return m_target.load(); }
    XCDriver* getDriver() const { return m_driver; }

protected:
    // Waits for the job's thread when one was started.
    void joinThread();
    // Changes the weight, never below 0.
    void addWeight(int delta);
    // The participant interface of the driver; null when it has none.
    XCSetupCommParticipant* participant() const;
    XCWString elementText(const wchar_t* name, const wchar_t* defaultValue) const;

    XCSetupCommSystem& m_owner;
    XmlNode* m_element = nullptr;
    XCDriver* m_driver = nullptr;
    std::atomic<int> m_weight;
    std::atomic<int> m_state;
    std::atomic<int> m_target;

private:
    // The body of the job's thread: run, with nothing escaping it.
    static void setupConnectionThread(XCSetupConnection* job);

    std::thread m_thread;
};

// The jobs of a line with devices: the devices of the element's
// "childDevices" brought to the target one by one.
class XCSetupCommSystem::XCSetupConnectionDevices : public XCSetupConnection {
public:
    explicit XCSetupConnectionDevices(XCSetupCommSystem& owner) : XCSetupConnection(owner) {}
    // Deletes the devices left in the list.
    ~XCSetupConnectionDevices() override;

    // The base load, the accepted driver (acceptsJobDriver), then one
    // temporary device per child of "childDevices" that can be made and
    // configured (no Generic Modbus device); each adds 19 to the weight.
    bool load(XmlNode* element) override;
    // Finished: the devices left are deleted and the weight is cleared.
    bool isFinished() override;
    // The target from "baudRate", else from the devices: the fastest speed
    // of the devices whose speed is fixed, else the fastest speed every
    // device supports.
    bool chooseBaudRate() override;
    // The search on the job's line (jobLine); nothing without one.
    void apply() override;

    size_t getDeviceCount();
    // The speed list of the search: the target, the speeds of the search
    // order that a device supports, the target again.
    std::vector<int> speedList();

protected:
    virtual bool acceptsJobDriver() const = 0;
    virtual XCDriverConnection* jobLine() = 0;
    // The converter job skips speeds already in the list and reopens the
    // line at each speed; it also searches radio bridges after the others.
    virtual bool isConverter() const { return false; }

    std::mutex m_deviceMutex;
    std::vector<XCDriverDevice*> m_devices;

private:
    // One sweep of up to three passes over the devices that the filter
    // takes; the others count as failed.
    void sweep(XCDriverConnection* line, int speedCode, int position, int filter);
    void dropDevice(XCDriverConnection* line, size_t index);
};

// The container job: the container's inner device on its own connection.
class XCSetupCommSystem::XCSetupConnectionContainer : public XCSetupConnection {
public:
    explicit XCSetupConnectionContainer(XCSetupCommSystem& owner) : XCSetupConnection(owner) {}
    bool load(XmlNode* element) override;
    bool chooseBaudRate() override;
    void apply() override;
};

// The job of a box whose own RS-485 line carries its devices.
class XCSetupCommSystem::XCSetupConnectionEmbeddedDevice : public XCSetupConnectionDevices {
public:
    explicit XCSetupConnectionEmbeddedDevice(XCSetupCommSystem& owner) : XCSetupConnectionDevices(owner) {}

protected:
    bool acceptsJobDriver() const override;
    XCDriverConnection* jobLine() override;
};

// The job of a device that is its own converter line.
class XCSetupCommSystem::XCSetupConnectionTCPDevice : public XCSetupConnectionDevices {
public:
    explicit XCSetupConnectionTCPDevice(XCSetupCommSystem& owner) : XCSetupConnectionDevices(owner) {}
    virtual bool acceptsDriver() const;
    virtual XCDriverConnection* getLine();

protected:
    bool acceptsJobDriver() const override { return acceptsDriver(); }
    XCDriverConnection* jobLine() override { return getLine(); }
};

// The job of a container whose connection takes the speed as its line
// parameters.
class XCSetupCommSystem::XCSetupConnectionVUGURDevice : public XCSetupConnectionTCPDevice {
public:
    explicit XCSetupConnectionVUGURDevice(XCSetupCommSystem& owner) : XCSetupConnectionTCPDevice(owner) {}
    bool acceptsDriver() const override;
    void setLineBaudRate(XCDriverConnection* line, int speedCode) override;
};

// The job of a line driver: a serial port, a converter or the simulator.
class XCSetupCommSystem::XCSetupConnectionConverter : public XCSetupConnectionDevices {
public:
    explicit XCSetupConnectionConverter(XCSetupCommSystem& owner) : XCSetupConnectionDevices(owner) {}

protected:
    bool acceptsJobDriver() const override;
    XCDriverConnection* jobLine() override;
    bool isConverter() const override { return true; }
};
