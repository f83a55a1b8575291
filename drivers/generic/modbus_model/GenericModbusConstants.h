#pragma once

// The fixed texts of the Generic Modbus model. The model, the services and
// the view builders compare metadata, properties and tab kinds against these
// names. Several names share a value ("UNKNOWN", "NONE", "ARMV", "ARMA"): each
// name stands for the role it is compared in.

namespace Domain {
namespace GenericModbus {

// Variable types.
inline constexpr wchar_t TYPE_UNKNOWN[] = L"UNKNOWN";
inline constexpr wchar_t TYPE_INSTANTANEOUS[] = L"INSTANTANEOUS";
inline constexpr wchar_t TYPE_MAXIMUM[] = L"MAXIMUM";
inline constexpr wchar_t TYPE_MINIMUM[] = L"MINIMUM";
inline constexpr wchar_t TYPE_NONE[] = L"NONE";

// Phases: L1, L2, L3 and III, or L12, L23, L31 and N, fill the four phase
// columns in this order; NONE has a column of its own.
inline constexpr wchar_t PHASE_L1[] = L"L1";
inline constexpr wchar_t PHASE_L2[] = L"L2";
inline constexpr wchar_t PHASE_L3[] = L"L3";
inline constexpr wchar_t PHASE_III[] = L"III";
inline constexpr wchar_t PHASE_L12[] = L"L12";
inline constexpr wchar_t PHASE_L23[] = L"L23";
inline constexpr wchar_t PHASE_L31[] = L"L31";
inline constexpr wchar_t PHASE_N[] = L"N";
inline constexpr wchar_t PHASE_NONE[] = L"NONE";

// Families and family groups.
inline constexpr wchar_t FAMILY_GROUP_UNKNOWN[] = L"UNKNOWN";
inline constexpr wchar_t FAMILY_UNKNOWN[] = L"UNKNOWN";
inline constexpr wchar_t FAMILY_NONE[] = L"NONE";
inline constexpr wchar_t FAMILY_ARMV[] = L"ARMV";
inline constexpr wchar_t FAMILY_ARMA[] = L"ARMA";
inline constexpr wchar_t FAMILY_GROUP_ARMV[] = L"ARMV";
inline constexpr wchar_t FAMILY_GROUP_ARMA[] = L"ARMA";
inline constexpr wchar_t FAMILY_GROUP_PULSE_COUNTER[] = L"PULSE_COUNTER";
inline constexpr wchar_t FAMILY_GROUP_CONFIGURATION[] = L"CONFIGURATION";

// A units text equal to this counts as no units.
inline constexpr wchar_t UNITS_NONE[] = L"NONE";

// Tab kinds (the last two are also the names of their tabs).
inline constexpr wchar_t TAB_TYPE[] = L"TYPE";
inline constexpr wchar_t TAB_FAMILY_GROUP[] = L"FAMILY_GROUP";
inline constexpr wchar_t TAB_NUMERICAL_VARIABLES[] = L"NUMERICAL_VARIABLES";
inline constexpr wchar_t TAB_DIGITAL_VARIABLES[] = L"DIGITAL_VARIABLES";

// Tab icons of the three measured types.
inline constexpr wchar_t ICON_INSTANTANEOUS[] = L"SYSTEM-var_instant.png";
inline constexpr wchar_t ICON_MAXIMUM[] = L"SYSTEM-var_maxim.png";
inline constexpr wchar_t ICON_MINIMUM[] = L"SYSTEM-var_minim.png";

} // namespace GenericModbus
} // namespace Domain
