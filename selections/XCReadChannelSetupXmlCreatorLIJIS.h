#pragma once

#include "foundation/xml/XmlDocument.h"
#include "selections/XCReadChannelSetupXmlCreatorRelay.h"

class XCDriverDeviceLIJIS;
class XCReconnectionSequence;

// The trip currents a LIJIS offers (amperes, with the decimals they are
// shown with), the pre-alarm thresholds of its codes 0..5 (percent) and the
// pre-alarm delays of its codes 2..12 (seconds).
struct LijisTripCurrentStep {
    double amperes;
    int decimals;
};
extern const LijisTripCurrentStep lijisTripCurrentSteps[9];
extern const int lijisPreAlarmPercent[6];
extern const double lijisPreAlarmDelaySteps[11];

// The channel set-up page of a LIJIS relay (channel 1 only), read live from
// the relay: the trip current and delay lists, then on a LIJIS RA the
// reconnection settings with its differential and short-circuit sequences,
// on a LIJIS the work frequency, the inductive polarity and the pre-alarm.
class XCReadChannelSetupXmlCreatorLIJIS : public XCReadChannelSetupXmlCreatorRelay {
public:
    XCReadChannelSetupXmlCreatorLIJIS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorLIJIS() override;

    // The parts of a sequence's text ("3 - 45\" (3) - 20'"): the count, the
    // steps and the reset time; "?" for a part the text does not hold.
    static void splitSequenceText(const XCWString& text, XCWString& count, XCWString& steps,
                                  XCWString& reset);

protected:
    bool readChannel(int channel) override;
    // The threshold box.
    XCDriverControlBox* buildChannel(int channel) override;
    int secondMessageId() const override { return 32897; }
    // The delay box and the model's other boxes around the threshold box.
    XCDriverLayout* wrapChannelBox(XCDriverControlBox* box) override;

private:
    XCDriverDeviceLIJIS* relay() const;
    int configValue(const wchar_t* key) const;
    XCDriverControlBox* buildDelayBox();
    XCDriverControlBox* buildReconnectionBox();
    XCDriverControlBox* buildSequenceBox(const wchar_t* key, const std::vector<XCReconnectionSequence>& list,
                                         int captionId);
    XCDriverControlBox* buildWorkFrequencyBox();
    XCDriverControlBox* buildPolarityBox();
    XCDriverControlBox* buildPreAlarmBox();

    XmlDocument m_config;
};
