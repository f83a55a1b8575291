#pragma once

#include <vector>

#include "views/io/XCViewXmlCreatorRSLINEModule.h"

class XCDriverControl;
class XCDriverLayout;

// The module views of the digital and analog I/O modules (GIMAN, PUNUD,
// TEZUX): their rows of counters, inputs and outputs with relay state images
// and force buttons, their boxes of rows and the page every one of them
// shows. The models differ in data: how they name a channel's variables
// (channelCode) and how their rows are laid out (RowStyle).
class XCViewXmlCreatorRSLINEIoModule : public XCViewXmlCreatorRSLINEModule {
public:
    // The variables of a channel a row uses.
    enum Role {
        RoleCounter = 0,
        RoleInput,
        RoleInputMode, // while 1: the counter is active, the input shows text 36454
        RoleOutput,
        RoleOutputMode, // must bind for an output row when the model names it
        RolePulse,
        RoleOutputUser, // forced by the fourth button of a mode-switched output
        RoleCommand,    // the module command (channel 1)
    };
    enum { kRoleCount = RoleCommand + 1 };
    // The family of the module command variable (GIMAN, TEZUX).
    enum { kFamilyModuleCommand = 52 };
    // How a model lays out its rows.
    struct RowStyle {
        // The counter row: the value's share and the reset button's (0: no
        // button).
        int counterValueShare;
        int counterButtonShare;
        // Outputs switched by their mode: the off, on and pulse buttons only
        // while the mode is 0, a fourth button (35996) writing the user
        // variable while it is 1.
        bool modeSwitchedOutputs;
        // The caption of the command button (0: the module has none).
        int commandCaptionId;
        // The variable family of each role (0: none), for the models whose
        // variables are found by family and channel.
        int families[kRoleCount];
    };

    // The relay images after the status images; the relay state width is
    // 52 pixels once one of them was written.
    void moduleStatusImage(XmlNode* element) override;

    // Rows of channel n, owned by the caller; null when the channel's
    // variable does not exist or does not bind.
    XCDriverLayout* buildCounterRow(int n);
    XCDriverLayout* buildInputRow(int n);
    XCDriverLayout* buildOutputRow(int n);
    // [gap S0, button 100, gap S0]: forces the module command to 1 (named,
    // not bound); null when the module has no command.
    XCDriverLayout* buildCommandButtonRow();
    // vertical[gap 50, the rows at S1 separated by gaps S2, gap 50] in a box
    // captioned captionId; a missing row keeps its place empty. Takes the
    // rows; null when none exists.
    XCDriverControl* buildRowsBox(int captionId, std::vector<XCDriverLayout*>& rows);

    const XCWString& getRelayOpenImageId() const { return relayOpenImageId; }
    const XCWString& getRelayCloseImageId() const { return relayCloseImageId; }
    int getRelayImageWidth() const { return relayImageWidth; }

protected:
    XCViewXmlCreatorRSLINEIoModule(XCDriver* owner, XCDriverRSLineModule* module,
                                   const XCDriverLayoutMetrics* metrics, const RowStyle& style);

    // The code of the channel's variable in the role; empty when the module
    // has none. The base finds it by the role's family (RowStyle).
    virtual XCWString channelCode(Role role, int n) const;
    // "<owner>.<module>.<code>" of that variable; empty when there is none.
    XCWString channelId(Role role, int n) const;
    // The caption (its description, with withUnit its unit) of the
    // channel's variable, whose id goes to id; null when it does not bind.
    XCDriverControl* newChannelCaption(Role role, int n, bool withUnit, XCWString& id) const;
    // The code the module's variable table holds for a family and channel
    // (empty when none): how GIMAN and TEZUX name their variables.
    XCWString codeOfFamily(int family, int n) const;

    // The boxes side by side by their weights (missing boxes and their
    // weights left out) under the status row, with the command row when the
    // module has one: [gap S0, vertical[gap S0, status row S1, gap S0,
    // boxes 100, gap S0, (command row S1, gap S0)] 100, gap S0].
    XCDriverLayout* buildBoxesPage(std::vector<XCDriverControl*>& boxes, const std::vector<int>& weights,
                                   bool leadingGap, bool withCommand);
    // The page around a body: as buildBoxesPage with the body in place of
    // the boxes' row (taken).
    XCDriverLayout* buildModulePage(XCDriverLayout* body, bool withCommand);

    // The relay state of a variable: open at 0, closed otherwise; with a
    // mode code, the text 36454 while the mode is 1, before both.
    XCDriverControl* newRelayState(const XCWString& id, const XCWString& modeId);
    // A force button (centred font) with its caption and, when not 0, its
    // tooltip.
    XCDriverControl* newForceButton(int captionId, int tooltipId, const XCWString& id, double value,
                                    bool direct);

    const RowStyle& style;
    XCWString relayOpenImageId;
    XCWString relayCloseImageId;
    int relayImageWidth;
};
