#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControlBar;
class XCDriverControlBox;
class XCDriverControlForceValues;
class XCDriverControlSetupDialog;
class XCDriverControlValue;
class XCDriverLayoutHorizontal;
class XCDriverLayoutVertical;

// The pieces the protection relays' views are built of: the leakage bar
// with its threshold and pre-alarm marks, the detected-current value, the
// command buttons, the set-up dialog button, the channel captions and the
// box of a channel that is not in use. A relay view is a table of these
// boxes; each model's creator only arranges them.
//
// The document is of the one form these relays offer, ANALOG: the frame
// (id, device, "ANALOG"), the status strip alone while the relay has not
// been read yet, else the model's images and page. A request for another
// form (TEXT, ADVANCED) has no document.
class XCRelayViewKit : public XCXmlCreatorView {
public:
    // The three levels of a leakage bar: the threshold T, the pre-alarm P
    // (T times percent / 100 when the pre-alarm applies, else T) and the
    // nominal N (a quarter of T); P is never above T, N never above P.
    struct BarLevels {
        double threshold;
        double preAlarm;
        double nominal;
    };
    static BarLevels barLevels(double threshold, bool withPreAlarm, double percent);

    // The display of the leakage variable: its unit text, the factor
    // (unitsFactor less the display's), the display decimals, the property
    // flags and 10^factor. A variable that does not bind gives an empty
    // unit, factor 0, decimals 0 and scale 1.
    struct LeakageDisplay {
        XCWString unit;
        int factor = 0;
        int decimals = 0;
        SelectionTypeSet mask;
        double scale = 1.0;
        bool exists = false;
    };

    // What the bar's tooltip says after the threshold line.
    enum PreAlarmLine { PreAlarmNone = 0, PreAlarmValue = 1, PreAlarmText = 2 };

    XCRelayViewKit(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCRelayViewKit() override;

    // The whole document for the ANALOG form or no form named: frame,
    // status strip at status 4, else writeImages and buildChannelsPage, 1;
    // 0 for any other form.
    int buildDocument(XmlDocument& document, const XCWString& type);
    int createXml(XmlDocument& document, const XCWString& type) override {
        return buildDocument(document, type);
    }

    // "<device>.<code><n>" (n < 0: no number).
    XCWString reference(const wchar_t* code, int n = -1) const;
    LeakageDisplay leakageDisplay(const XCWString& id) const;

    // The caption of channel n: the configured name as literal text, or
    // text 32147 with n when there is none (or it only repeats the default).
    void setChannelCaption(XCDriverControl& widget, int n);

protected:
    virtual void writeImages(XmlNode* root) = 0;
    virtual void buildChannelsPage(XmlNode* root) = 0;

    // "MS Sans serif" 8.0, vertically centred, colour 0, mask 60.
    static void relayFont(XCDriverControl& widget, int style, int horizontalAlign,
                          const wchar_t* face = L"MS Sans serif");
    // A text id with one integer parameter.
    static XCDriverControl::XCText textIdWith(int id, int parameter);

    // The vertical leakage bar: margin 5, the given height and width -4,
    // the variable with position 2 and align 16, the unit as text, the
    // limit zones of the levels (upper side only), annotations at P and T
    // (scaled), and the tooltip "<HTML>", headId " = " T unit, then the
    // pre-alarm line, "</HTML>".
    XCDriverControlBar* newLeakageBar(const XCWString& id, const LeakageDisplay& display,
                                      const BarLevels& levels, int height, int headId, PreAlarmLine line,
                                      bool annotatePreAlarm);
    // A current in amperes in the units the variable shows it with the
    // given factor: its own units (its units factor) moved by the factor.
    // A variable that does not bind counts as kept in amperes.
    double shownCurrent(const XCWString& id, double amperes, int factor) const;
    // The detected leakage (factor 0, 3 decimals), shown while the support
    // variable says so; two zones split at twice the threshold (amperes),
    // written in the value's own units, coloured (text, back) below and
    // above.
    XCDriverControlValue* newDetectedValue(const XCWString& id, double threshold, int tooltipId,
                                           std::pair<int, int> below, std::pair<int, int> above);
    // A command button writing value to the variable (DIRECT), enabled while
    // the enable variable is in any of the values given; font NORMAL with
    // the alignment given; a confirmation text id when requestMsgId is not 0.
    XCDriverControlForceValues* newCommandButton(int captionId, const XCWString& target, double value,
                                                 const XCWString& enableId,
                                                 std::initializer_list<int> enableValues, int tooltipId,
                                                 int requestMsgId, int horizontalAlign);
    // The set-up dialog of channel n (parameter "ch").
    XCDriverControlSetupDialog* newSetupButton(int n, int tooltipId, int horizontalAlign);
    // A label of text ids and literal texts (negative numbers are literal
    // indexes into literals), font NORMAL.
    XCDriverControl* newLabel(std::initializer_list<XCWString> texts, int tooltipId, int horizontalAlign);
    // The display of a channel that is not in use: no ranges, a default of
    // three "<HTML><DIV ALIGN="CENTER">" 32147(n) "<BR>" 32149
    // "</DIV></HTML>" texts and one " ", in "Arial" 100.0 BOLD centred, 200.
    XCDriverControlCondition* newInactiveCondition(int n);
    // An image display of the condition, centred at its real size, with
    // the tooltip texts (none: no tooltip).
    static void addImageDisplay(XCDriverControlCondition& widget,
                                XCDriverControlCondition::SCondition* condition, const XCWString& image,
                                const std::vector<XCWString>& tooltips);
    // A text display of the texts in "MS sans serif" 8.0 BOLD, vertically
    // centred, with the tooltip texts (none: no tooltip).
    static void addTextDisplay(XCDriverControlCondition& widget,
                               XCDriverControlCondition::SCondition* condition,
                               const std::vector<XCWString>& texts, const std::vector<XCWString>& tooltips,
                               int horizontalAlign = XCDriverControlFont::Left);
    // The box of a relay's pre-alarm output: the output's lamp and text by
    // the pre-alarm mode (1 a threshold, 2 the output used otherwise, any
    // other none) beside each other, below the text the extra label when
    // given (taken); a leading margin when asked.
    XCDriverControlBox* newPreAlarmBox(int mode, const XCWString& output, const XCWString& grey,
                                       const XCWString& alarm, int cellWidth, int cellHeight,
                                       XCDriverControl* extraLabel, bool leadingGap);
    // The delay of a relay's table as shown: the codes 1 and 2 as the text
    // ids 32171 and 32148, any other as formatDelayTimeText.
    static XCWString delayText(int delay);
    // horizontal [margin, the bar at barShare, margin, the column at the
    // rest, margin] (both taken).
    XCDriverLayoutHorizontal* newBarRow(XCDriverControl* bar, int barShare, XCDriverLayout* column);
    // vertical [gap 50, the widget (taken) at the size, gap 50].
    XCDriverLayoutVertical* newMiddleColumn(XCDriverControl* widget, int size);
    // vertical [gap 50, upper one row, a row's gap, lower one row, gap 50],
    // both taken.
    XCDriverLayoutVertical* newLabelPair(XCDriverControl* upper, XCDriverControl* lower);
    // The layout of a channel not in use: the notice of channel n above
    // its set-up button (parameter "ch" = setupChannel) at the bottom right.
    XCDriverLayout* newInactiveLayout(int n, int setupChannel);
    // A box around the layout (taken) with the channel caption.
    XCDriverControlBox* newChannelBox(int n, XCDriverLayout* layout);
    // A box around the layout (taken) with a caption text (empty: none).
    static XCDriverControlBox* newBox(const XCWString& caption, XCDriverLayout* layout);
    // The millimetre height (negative) of one row of the font.
    int rowHeightMm() const;

    // The copy of the device's "channels" element (empty without one).
    XmlDocument m_channels;
};
