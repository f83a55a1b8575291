#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// The captions of command buttons that connect or disconnect something (an
// output, a relay, a plug taken out of service). The texts 32179
// "Connected" and 32180 "Disconnected" are states, shown by lamps and
// state texts; a button says what it does.
constexpr int kConnectCommandTextId = 32182;
constexpr int kDisconnectCommandTextId = 32181;

// A button that forces values into variables (kind 10), with conditions per
// variable, enabling conditions and a confirmation message.
class XCDriverControlForceValues : public XCDriverControl {
public:
    enum { kKind = 10 };
    struct SCondition {
        XCWString reference;
        double begin;
        double end;
    };
    struct SVariable {
        SVariable(const wchar_t* r, double v, bool d) : reference(r), value(v), direct(d) {}
        ~SVariable();
        SVariable(const SVariable&) = delete;
        SVariable& operator=(const SVariable&) = delete;
        XCWString reference;
        double value;
        // "DIRECT" when true, "USER" when false.
        bool direct;
        std::vector<SCondition*> conditions;
    };

    XCDriverControlForceValues();
    ~XCDriverControlForceValues() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    // isId: the id becomes a copy and the file name ""; otherwise the file
    // name pointer is kept and the id emptied.
    void setImage(const wchar_t* image, bool isId);
    void setImagePressed(const wchar_t* image, bool isId);
    // Null, adding nothing, for an empty reference.
    SVariable* addVariable(const wchar_t* reference, double value, bool direct);
    // 1, or 0 for a null variable or an empty reference.
    int addVariableCondition(SVariable* variable, const wchar_t* reference, double begin, double end);
    int addEnableCondition(const wchar_t* reference, double begin, double end);
    XCText* addRequestMsgText(const wchar_t* text);
    XCText* addRequestMsgTextCopy(const XCText& text);
    XCText* addRequestMsgDateText(const XCDateTime& date);
    XCText* addRequestMsgNumberText(double value, int decimals, bool thousandSeparator, int leftPadding,
                                    int rightPadding);

    const std::vector<SVariable*>& getVariables() const { return m_variables; }

    const wchar_t* imageFile;
    XCWString imageId;
    bool button;
    const wchar_t* imagePressedFile;
    XCWString imagePressedId;
    int32_t imageHorizontalAlign;
    int32_t imageVerticalAlign;
    bool maintainAspectRatio;
    bool maintainRealSize;

private:
    std::vector<SVariable*> m_variables;
    std::vector<SCondition*> m_enableConditions;
    TextList m_requestMsg;
};
