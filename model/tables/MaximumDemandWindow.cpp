#include "model/tables/MaximumDemandWindow.h"

MaximumDemandWindow::~MaximumDemandWindow() {}

double MaximumDemandWindow::getMaximum(uint32_t code) const {
    auto it = m_maxima.find(code);
    return it == m_maxima.end() ? 0.0 : it->second;
}
