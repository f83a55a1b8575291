#pragma once

#include <cstdint>

// A structured payload held by a variant value (XCValue of type 5): a
// waveform, a harmonic spectrum, a quality event, billing closings and so on.
// Each kind is one subclass; this base class is kind 1 and carries a number
// and a flags word that every kind inherits.
//
// Drivers fill a payload on their own stack and hand it to
// XCValue::setComplex, which keeps a deep copy made by `clone`. A copy never
// shares lists or texts with its source. Payloads are not copied by the C++
// copy operations: `clone` and the `assign` of each kind are the copy rules
// (only kind 1 copies the base fields; every other kind leaves them 0).
class XCValueComplex {
public:
    enum : int32_t {
        KindPlain = 1,
        KindFO = 2,
        KindARM = 3,
        KindEVQ = 4,
        KindInterval = 5,
        KindImageBuffer = 6,
        KindCLW = 7,
        KindXFO = 8,
        KindXEVQ = 9,
        KindMEKES = 10,
        KindHAC = 11,
        KindEngineEvent = 12,
        KindRIFUKCLW = 13,
        KindString = 14,
        KindFire = 15,
        KindOccupancy = 16,
        KindMovements = 17,
        KindCPP = 18,
        KindDUFURCLW = 19,
        KindFirst = KindPlain,
        KindLast = KindDUFURCLW
    };

    XCValueComplex();
    XCValueComplex(const XCValueComplex&) = delete;
    XCValueComplex& operator=(const XCValueComplex&) = delete;
    virtual ~XCValueComplex();

    // Empties the payload: base fields 0, lists emptied, texts emptied and
    // date-times invalid, as each kind defines.
    virtual void clear();
    virtual int32_t getKind() const;
    // A new payload of the same kind holding a deep copy of this one; the
    // caller owns it.
    virtual XCValueComplex* clone() const;
    // Same kind and equal content by the rules of the kind. Numbers compare
    // as doubles (a NaN is never equal), texts unit by unit, date-times by
    // seconds and microseconds.
    virtual bool isEqual(const XCValueComplex& other) const;

    // Kind 1 copy: both base fields.
    void assign(const XCValueComplex& other);

    double number;
    int32_t flags;

protected:
    // The other payload as the caller's class when it reports the caller's
    // kind and really is of that class; null otherwise.
    template <class X> static const X* sameKind(const X& self, const XCValueComplex& other) {
        if (other.getKind() != self.getKind())
            return nullptr;
        return dynamic_cast<const X*>(&other);
    }
    // A new payload of class X filled by X::assign from the source.
    template <class X> static X* cloneOf(const X& source) {
        X* copy = new X();
        copy->assign(source);
        return copy;
    }
};
