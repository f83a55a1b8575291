#pragma once

#include <cstdint>

#include "datafiles/XCStdFile.h"

// A block of extra values that follows a record in an STD file. The file's
// header variable 489 names the kind; record variable 896 holds the block's
// size. The scale context is the owning file (its scale factors); without
// one every factor is 1.
class XCStdFile::XCStdExtraValue {
public:
    enum : int { TypeVoltage = 1, TypeSamples = 2, TypeWaveFormX3 = 3 };

    XCStdExtraValue() = default;
    virtual ~XCStdExtraValue();

    virtual int type() const = 0;
    virtual int encodedSize() const = 0;
    // Fills the object from a block; false when the block is not valid.
    virtual bool decode(const uint8_t* bytes, int length, const XCStdFile* context) = 0;
    // Writes the block; false, writing nothing, when length is not the
    // encoded size or the content cannot be encoded.
    virtual bool encode(uint8_t* buffer, int length, const XCStdFile* context) const = 0;
    // A copy of the same kind; the caller owns it.
    virtual XCStdExtraValue* clone() const = 0;

    // A new, empty block of a kind (1, 2 or 3); null for any other kind.
    static XCStdExtraValue* create(int type);

protected:
    XCStdExtraValue(const XCStdExtraValue&) = default;
    XCStdExtraValue& operator=(const XCStdExtraValue&) = default;
};
