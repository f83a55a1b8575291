#include "drivers/framework/XCTelvaroDriver.h"

XCTelvaroDriver::XCTelvaroDriver()
    : m_driverId(-1), m_modelCode(-1), m_hasAnalogView(false), m_hasTextView(false), m_hasAdvancedView(false),
      m_hasHTML5MonitorView(false), m_firstLevel(false), m_imageLittle(L"SYSTEM-null_16.png"),
      m_imageMedium(L"SYSTEM-null_50.png"), m_imageLarge(L"SYSTEM-null_100.png") {}

XCTelvaroDriver::~XCTelvaroDriver() {}
