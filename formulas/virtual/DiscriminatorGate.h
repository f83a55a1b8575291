#pragma once

#include "foundation/text/XCStringT.h"

// What gates a calculated variable: nothing, an hour type of a
// discriminator's calendar, or one of its conditions. It is read once, when
// the group is loaded, from the variable's "discriminator" setting
// "<discriminator id>:<hour type or condition id>", the discriminator being
// the definition "<id>.<name>.xdct" of the configuration folder; the rest of
// the code reads this value, never the reference's text.
class DiscriminatorGate {
public:
    enum class Kind { None, HourType, Condition };

    DiscriminatorGate() = default;
    // The gate on the item (an hour type's or a condition's name) of the
    // discriminator named "R$DISC_<discriminator>".
    DiscriminatorGate(Kind kind, const XCWString& discriminator, const XCWString& item);

    // The gate of a setting: none for an empty one; none with why it cannot
    // work for a setting that names nothing usable (its form, its id, a
    // missing or unreadable definition, an unknown hour type or condition).
    static DiscriminatorGate fromSetting(const XCWString& setting, XCWString& why);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }
    // A condition's past state is not kept, unlike an hour type's.
    bool isCondition() const { return m_kind == Kind::Condition; }
    // The discriminator driver's name, "R$DISC_<name>".
    const XCWString& driverName() const { return m_driverName; }
    // The item its past states are asked for: "HOUR.<type>" or
    // "COND.<condition>".
    const XCWString& item() const { return m_item; }
    // The reference of the item's state variable, "<driver name>.<item>.STATE";
    // empty for no gate.
    XCWString stateReference() const;

private:
    Kind m_kind = Kind::None;
    XCWString m_driverName;
    XCWString m_item;
};
