#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;
class XCVSVariableModBus;

// A Modbus device whose register map the user writes into the application
// document: one "variable" element per published variable gives its
// registers or bit, layout, scale, functions and storage. The driver reads
// the variables in blocks of consecutive registers, one block per poll step;
// identification finds out which read function the device answers for the
// variables whose function was left open; forced values are written one by
// one, and the variables of a register group as one image (read, patched,
// written back with function 16). Variables marked "save" go into the
// device's monthly VIRTUAL file, from which the history is read back
// (counters as increments per period).
//
// Types "GMODBUS" (variant 0) and "GMODBUSfromVANTREL" (variant 1, a device
// whose definition was made elsewhere; its origin is the metadata text
// "createdFrom").
//
// Locks: the blocks and the variables are guarded by driverMutex; the poll
// step releases it while its read is on the line. Identification and the
// writes hold it across their exchanges.
class XCDriverDeviceGMODBUS : public XCDriverDevice {
public:
    // Registers per read block: at most this many, at least 1.
    static constexpr int kMaxBlockRegisters = 120;
    // The largest register group: the protocol's limit for one read, and
    // for one write of a group holding forceable variables.
    static constexpr int kMaxGroupReadRegisters = 125;
    static constexpr int kMaxGroupWriteRegisters = 123;

    // A run of variables read with one request: consecutive registers (or
    // bits) of one read function, or a register group declared by its
    // variables. The variables belong to the driver's table.
    class CModbusBlock {
    public:
        virtual ~CModbusBlock();

        // Where the variable would go in this block: its index, or -1 when
        // the block does not take it. The walk over the block's variables
        // starts at `from`.
        int findInsertPosition(XCVSVariableModBus* variable, int from) const;
        // Puts the variable at the position (past the end: appended); a
        // negative position does nothing. The block becomes full once its
        // register count reaches maxRegisters.
        void insertVariable(XCVSVariableModBus* variable, int position, int maxRegisters);
        // Reads the whole group, puts the encoded forced values of its
        // variables into the image and writes it back with function 16.
        // True when nothing was forced or the device took the image.
        bool writeGroup(XCDriverConnection* line, int station);
        // The read function of the block: its first variable's (3 when a
        // register variable's is open, 1 for a bit variable).
        int readFunction() const;

        std::vector<XCVSVariableModBus*> variables;
        int32_t firstRegister = -1;
        int32_t registerCount = 0;
        int32_t numeric = -1; // 1 registers, 0 bits, -1 while empty
        bool full = false;
        bool group = false;
    };

    // Variant 1 makes a "GMODBUSfromVANTREL" device.
    explicit XCDriverDeviceGMODBUS(int variant = 0);
    ~XCDriverDeviceGMODBUS() override;

    // ---- configuration ----

    // Byte order, metadata, the variables (each refused one is logged and
    // left out) and "maxRegisters", then the device keys.
    int loadConfig(const XmlNode* element) override;
    int start() override;
    const wchar_t* getType() const override;

    // ---- polling ----

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override;
    bool needsStoreTick() const override;
    // The snapshot goes into the month's VIRTUAL file.
    void writeStdRecord(const XCDateTime& time) override;
    bool createVirtualFile(const XCWString& path) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // The device's records are VIRTUAL files: the raw stream is the first
    // file's header and then each record in range, size word included.
    void writeRawRecords(const XCDateTime& from, const XCDateTime& to, const XCWString& kind,
                         const XCHttpRequestHeader& request, XCHttpResponse& response,
                         int64_t maxSize) override;
    bool findRecordDateBound(XCDateTime& out, const XCWString& kind, bool first) override;

    // ---- speeds: the device keeps its own ----

    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override { return 1; }
    bool isBaudRateSupported(int speedCode) const override { return false; }
    bool canSetBaudRate() const override { return true; }

    // ---- descriptions ----

    void applyUnits(const XmlNode* units) override;
    void writeDescriptionXml(XCString& out) override;

    // ---- metadata ----

    XCWString getCreatedFrom() const override { return createdFrom; }
    XCWString getIcon16() const override { return icon16; }
    XCWString getIcon50() const override { return icon50; }
    XCWString getIcon100() const { return icon100; }
    // Empty without an origin, else the type token + "_" + createdFrom.
    XCWString getTypeWithOrigin() const override;
    // Empty without an origin, else "GMODBUSfromVANTREL_" + createdFrom
    // (whichever of the two type tokens the device has).
    XCWString getModelImageKey() const override;
    // Empty without an origin, else "(" + text 37611 + " '" + createdFrom + "')".
    XCWString getOriginText() const;

    // ---- blocks and probes (under driverMutex) ----

    void buildBlocks(int maxRegisterCount);
    // One read of the variable (a group variable: its whole group) with its
    // read function, then with the other one of its kind; the function
    // that answered becomes detectedReadFunction. 1 when one answered.
    // Each read waits no longer than the line's time-out and the answer
    // timeout; a read that met silence ends the try, and the next try
    // starts with the function not asked.
    int probeReadFunction(XCDriverConnection* line, XCVSVariableModBus* variable);
    // Probes the first readable variable (register variables first); 1
    // without one when the list holds write-only variables, 0 for an empty
    // list.
    int probeFirstReadable(XCDriverConnection* line, const std::vector<XCVSVariableModBus*>& list);

    const std::vector<std::unique_ptr<CModbusBlock>>& getBlocks() const { return blocks; }
    int getMaxRegisters() const { return maxRegisters; }
    int getDetectedReadFunction() const { return detectedReadFunction; }
    bool isLittleEndianData() const { return littleEndianData; }
    bool isSwapRegisterBytes() const { return swapRegisterBytes; }

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

private:
    // The Modbus variables of the table in address order.
    std::vector<XCVSVariableModBus*> modbusVariablesByAddress() const;
    // Builds one variable from its element; null (logged) when refused.
    XCVSVariableModBus* makeVariable(const XmlNode* element, uint32_t code, const XCWString& device);
    // Writes forced group variables that no read block holds (write-only
    // members of a group) through a block made for the write.
    bool writeUnreadGroups(XCDriverConnection* line);

    bool fromTool;
    bool littleEndianData;
    bool swapRegisterBytes;
    XCWString createdFrom;
    XCWString icon16;
    XCWString icon50;
    XCWString icon100;
    std::vector<std::unique_ptr<CModbusBlock>> blocks;
    int maxRegisters;
    int detectedReadFunction;
    // 0 or 1: which of the two functions the next probe asks first.
    int probeStart;
};
