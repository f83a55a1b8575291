#include "views/framework/XCDriverControlForceValues.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

namespace {

void describeForceCondition(XCViewSink& sink, const XCDriverControlForceValues::SCondition& condition) {
    sink.open(L"condition");
    sink.open(L"variable");
    sink.leaf(L"id", condition.reference);
    sink.close();
    sink.leafDouble(L"begin", "%.2f", condition.begin);
    sink.leafDouble(L"end", "%.2f", condition.end);
    sink.close();
}

} // namespace

XCDriverControlForceValues::SVariable::~SVariable() {
    for (SCondition* condition : conditions)
        delete condition;
}

XCDriverControlForceValues::XCDriverControlForceValues()
    : imageFile(L""), button(true), imagePressedFile(L""), imageHorizontalAlign(16), imageVerticalAlign(16),
      maintainAspectRatio(true), maintainRealSize(true) {}

XCDriverControlForceValues::~XCDriverControlForceValues() {
    for (SVariable* variable : m_variables)
        delete variable;
    for (SCondition* condition : m_enableConditions)
        delete condition;
    deleteTextList(m_requestMsg);
}

void XCDriverControlForceValues::setImage(const wchar_t* image, bool isId) {
    if (isId) {
        imageId = XCWString(image ? image : L"");
        imageFile = L"";
    } else {
        imageFile = image;
        imageId = XCWString();
    }
}

void XCDriverControlForceValues::setImagePressed(const wchar_t* image, bool isId) {
    if (isId) {
        imagePressedId = XCWString(image ? image : L"");
        imagePressedFile = L"";
    } else {
        imagePressedFile = image;
        imagePressedId = XCWString();
    }
}

XCDriverControlForceValues::SVariable* XCDriverControlForceValues::addVariable(const wchar_t* reference,
                                                                               double value, bool direct) {
    if (!reference || !*reference)
        return nullptr;
    m_variables.push_back(new SVariable(reference, value, direct));
    return m_variables.back();
}

int XCDriverControlForceValues::addVariableCondition(SVariable* variable, const wchar_t* reference,
                                                     double begin, double end) {
    if (!variable || !reference || !*reference)
        return 0;
    variable->conditions.push_back(new SCondition{XCWString(reference), begin, end});
    return 1;
}

int XCDriverControlForceValues::addEnableCondition(const wchar_t* reference, double begin, double end) {
    if (!reference || !*reference)
        return 0;
    m_enableConditions.push_back(new SCondition{XCWString(reference), begin, end});
    return 1;
}

XCDriverControl::XCText* XCDriverControlForceValues::addRequestMsgText(const wchar_t* text) {
    m_requestMsg.push_back(new XCText(text));
    return m_requestMsg.back();
}

XCDriverControl::XCText* XCDriverControlForceValues::addRequestMsgTextCopy(const XCText& text) {
    m_requestMsg.push_back(new XCText(text));
    return m_requestMsg.back();
}

XCDriverControl::XCText* XCDriverControlForceValues::addRequestMsgDateText(const XCDateTime& date) {
    m_requestMsg.push_back(new XCText(date));
    return m_requestMsg.back();
}

XCDriverControl::XCText* XCDriverControlForceValues::addRequestMsgNumberText(double value, int decimals,
                                                                             bool thousandSeparator,
                                                                             int leftPadding,
                                                                             int rightPadding) {
    m_requestMsg.push_back(new XCText(value, decimals, thousandSeparator, leftPadding, rightPadding));
    return m_requestMsg.back();
}

void XCDriverControlForceValues::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"forceValues");
    describeCommon(sink, size, withFont);
    sink.leafBool(L"button", button);
    describeImage(sink, imageId.isEmpty() ? nullptr : imageId.data(), imageFile, imageHorizontalAlign,
                  imageVerticalAlign, maintainAspectRatio, maintainRealSize, L"image");
    describeImage(sink, imagePressedId.isEmpty() ? nullptr : imagePressedId.data(), imagePressedFile,
                  imageHorizontalAlign, imageVerticalAlign, maintainAspectRatio, maintainRealSize,
                  L"imagePressed");
    for (const SVariable* variable : m_variables) {
        sink.open(L"variable");
        sink.leaf(L"id", variable->reference);
        sink.leafDouble(L"value", "%.2f", variable->value);
        sink.leaf(L"type", variable->direct ? L"DIRECT" : L"USER");
        for (const SCondition* condition : variable->conditions)
            describeForceCondition(sink, *condition);
        sink.close();
    }
    for (const SCondition* condition : m_enableConditions)
        describeForceCondition(sink, *condition);
    if (!m_requestMsg.empty()) {
        sink.open(L"requestMsg");
        describeTextList(sink, m_requestMsg);
        sink.close();
    }
    sink.close();
}
