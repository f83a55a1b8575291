/*
 * Supplies the constant table of variable codes that a zone can publish, each row saying whether
 * the members' values are summed or averaged and whether a model-qualified name is accepted too.
 * Four short macros write the rows and are undefined after the table, so their names do not reach
 * any later code. The array size comes from kZoneStandardVariableCount, not from the rows: a row
 * too many fails to compile, while a missing one leaves a zero-filled entry at the end. Adding or
 * removing a row therefore means changing that constant, and the index comments of every block
 * after it.
 */
#include "formulas/virtual/ZoneStandardVariables.h"

// Summed (S) or averaged (A) entries; with B the model-qualified name
// "<type>.<code>" is accepted after the code itself.
#define ZS(code)                                                                                             \
    { code, 0, 0 }
// The middle 1 selects the mean, for quantities where a total over the members would mean nothing.
// Two members giving 230 and 234 for "VI1" make a zone value of 232, whereas a summed row would
// give 464. The braces fill the entry by position, so the three values must stay in the order in
// which ZoneStandardVariable declares its fields; swapping the two numbers would still compile and
// would turn averaged rows into summed ones that accept a qualified name.
#define ZA(code)                                                                                             \
    { code, 1, 0 }
// Summed like ZS, with the last value set so that the qualified name is accepted as a second
// choice. In the table this form is used for some codes without a phase or tariff digit, such as
// "AE", "AEB" and "AEE", while their numbered relatives "AE1" or "AET1" use ZS. Not every
// undigited code has it: "VAE" is a ZS row, so the form has to be chosen row by row and cannot be
// derived from the spelling of the code.
#define ZSB(code)                                                                                            \
    { code, 0, 1 }
// Both values set: averaged, and accepted under the qualified name as well. For a member of type
// T, the row "VI12" matches "VI12" first and "T.VI12" after it. The table uses this form in the
// three blocks that start with "VI1", "VMX1" and "VMN1", for the eight codes at the head of each;
// the two codes that close each of those blocks, such as "VNI" and "HZI", are plain ZA rows and
// are accepted under their own code only.
#define ZAB(code)                                                                                            \
    { code, 1, 1 }

// Constant-initialised: the table exists before any code runs and needs no
// clean-up. The rows are kept in blocks, several to a line.
// clang-format off
const ZoneStandardVariable zoneStandardVariables[kZoneStandardVariableCount] = {
    // indices 0-9
    ZAB("VI1"), ZAB("VI2"), ZAB("VI3"), ZAB("VI"), ZAB("VI12"), ZAB("VI23"), ZAB("VI31"), ZAB("VI123"),
    ZA("VNI"), ZA("HZI"),
    // indices 10-18
    ZS("AELI1"), ZS("AELI2"), ZS("AELI3"), ZS("AELI4"), ZS("AELI5"), ZS("AELI6"), ZS("AELI7"), ZS("AELI8"),
    ZS("AELI"),
    // indices 19-26
    ZS("API1"), ZS("API2"), ZS("API3"), ZS("API"), ZS("NAPI1"), ZS("NAPI2"), ZS("NAPI3"), ZS("NAPI"),
    // indices 27-34
    ZS("CPI1"), ZS("CPI2"), ZS("CPI3"), ZS("CPI"), ZS("NCPI1"), ZS("NCPI2"), ZS("NCPI3"), ZS("NCPI"),
    // indices 35-42
    ZS("IPI1"), ZS("IPI2"), ZS("IPI3"), ZS("IPI"), ZS("NIPI1"), ZS("NIPI2"), ZS("NIPI3"), ZS("NIPI"),
    // indices 43-50
    ZA("PFI1"), ZA("PFI2"), ZA("PFI3"), ZA("PFI"), ZA("NPFI1"), ZA("NPFI2"), ZA("NPFI3"), ZA("NPFI"),
    // indices 51-54
    ZS("MDI1"), ZS("MDI2"), ZS("MDI3"), ZS("MDI"),
    // indices 55-72
    ZS("AE1"), ZS("AE2"), ZS("AE3"), ZS("CE1"), ZS("CE2"), ZS("CE3"), ZS("IE1"), ZS("IE2"), ZS("IE3"),
    ZS("NAE1"), ZS("NAE2"), ZS("NAE3"), ZS("NCE1"), ZS("NCE2"), ZS("NCE3"), ZS("NIE1"), ZS("NIE2"),
    ZS("NIE3"),
    // indices 73-80
    ZSB("AE"), ZSB("CE"), ZSB("IE"), ZS("VAE"), ZSB("NAE"), ZSB("NCE"), ZSB("NIE"), ZS("NVAE"),
    // indices 81-152
    ZS("AET1"), ZS("AET2"), ZS("AET3"), ZS("AET4"), ZS("AET5"), ZS("AET6"), ZS("AET7"), ZS("AET8"),
    ZS("AET9"), ZS("CET1"), ZS("CET2"), ZS("CET3"), ZS("CET4"), ZS("CET5"), ZS("CET6"), ZS("CET7"),
    ZS("CET8"), ZS("CET9"), ZS("IET1"), ZS("IET2"), ZS("IET3"), ZS("IET4"), ZS("IET5"), ZS("IET6"),
    ZS("IET7"), ZS("IET8"), ZS("IET9"), ZS("VAET1"), ZS("VAET2"), ZS("VAET3"), ZS("VAET4"), ZS("VAET5"),
    ZS("VAET6"), ZS("VAET7"), ZS("VAET8"), ZS("VAET9"), ZS("NAET1"), ZS("NAET2"), ZS("NAET3"), ZS("NAET4"),
    ZS("NAET5"), ZS("NAET6"), ZS("NAET7"), ZS("NAET8"), ZS("NAET9"), ZS("NCET1"), ZS("NCET2"), ZS("NCET3"),
    ZS("NCET4"), ZS("NCET5"), ZS("NCET6"), ZS("NCET7"), ZS("NCET8"), ZS("NCET9"), ZS("NIET1"), ZS("NIET2"),
    ZS("NIET3"), ZS("NIET4"), ZS("NIET5"), ZS("NIET6"), ZS("NIET7"), ZS("NIET8"), ZS("NIET9"), ZS("NVAET1"),
    ZS("NVAET2"), ZS("NVAET3"), ZS("NVAET4"), ZS("NVAET5"), ZS("NVAET6"), ZS("NVAET7"), ZS("NVAET8"),
    ZS("NVAET9"),
    // indices 153-212
    ZS("AEABSC1T1"), ZS("AEABSC1T2"), ZS("AEABSC1T3"), ZS("AEABSC1T4"), ZS("AEABSC1T5"), ZS("AEABSC1T6"),
    ZS("AEABSC1T7"), ZS("AEABSC1T8"), ZS("AEABSC1T9"), ZS("AEABSC1TOT"), ZS("CEABSC1T1"), ZS("CEABSC1T2"),
    ZS("CEABSC1T3"), ZS("CEABSC1T4"), ZS("CEABSC1T5"), ZS("CEABSC1T6"), ZS("CEABSC1T7"), ZS("CEABSC1T8"),
    ZS("CEABSC1T9"), ZS("CEABSC1TOT"), ZS("IEABSC1T1"), ZS("IEABSC1T2"), ZS("IEABSC1T3"), ZS("IEABSC1T4"),
    ZS("IEABSC1T5"), ZS("IEABSC1T6"), ZS("IEABSC1T7"), ZS("IEABSC1T8"), ZS("IEABSC1T9"), ZS("IEABSC1TOT"),
    ZS("AEINCC1T1"), ZS("AEINCC1T2"), ZS("AEINCC1T3"), ZS("AEINCC1T4"), ZS("AEINCC1T5"), ZS("AEINCC1T6"),
    ZS("AEINCC1T7"), ZS("AEINCC1T8"), ZS("AEINCC1T9"), ZS("AEINCC1TOT"), ZS("CEINCC1T1"), ZS("CEINCC1T2"),
    ZS("CEINCC1T3"), ZS("CEINCC1T4"), ZS("CEINCC1T5"), ZS("CEINCC1T6"), ZS("CEINCC1T7"), ZS("CEINCC1T8"),
    ZS("CEINCC1T9"), ZS("CEINCC1TOT"), ZS("IEINCC1T1"), ZS("IEINCC1T2"), ZS("IEINCC1T3"), ZS("IEINCC1T4"),
    ZS("IEINCC1T5"), ZS("IEINCC1T6"), ZS("IEINCC1T7"), ZS("IEINCC1T8"), ZS("IEINCC1T9"), ZS("IEINCC1TOT"),
    // indices 213-272
    ZS("AEABSC2T1"), ZS("AEABSC2T2"), ZS("AEABSC2T3"), ZS("AEABSC2T4"), ZS("AEABSC2T5"), ZS("AEABSC2T6"),
    ZS("AEABSC2T7"), ZS("AEABSC2T8"), ZS("AEABSC2T9"), ZS("AEABSC2TOT"), ZS("CEABSC2T1"), ZS("CEABSC2T2"),
    ZS("CEABSC2T3"), ZS("CEABSC2T4"), ZS("CEABSC2T5"), ZS("CEABSC2T6"), ZS("CEABSC2T7"), ZS("CEABSC2T8"),
    ZS("CEABSC2T9"), ZS("CEABSC2TOT"), ZS("IEABSC2T1"), ZS("IEABSC2T2"), ZS("IEABSC2T3"), ZS("IEABSC2T4"),
    ZS("IEABSC2T5"), ZS("IEABSC2T6"), ZS("IEABSC2T7"), ZS("IEABSC2T8"), ZS("IEABSC2T9"), ZS("IEABSC2TOT"),
    ZS("AEINCC2T1"), ZS("AEINCC2T2"), ZS("AEINCC2T3"), ZS("AEINCC2T4"), ZS("AEINCC2T5"), ZS("AEINCC2T6"),
    ZS("AEINCC2T7"), ZS("AEINCC2T8"), ZS("AEINCC2T9"), ZS("AEINCC2TOT"), ZS("CEINCC2T1"), ZS("CEINCC2T2"),
    ZS("CEINCC2T3"), ZS("CEINCC2T4"), ZS("CEINCC2T5"), ZS("CEINCC2T6"), ZS("CEINCC2T7"), ZS("CEINCC2T8"),
    ZS("CEINCC2T9"), ZS("CEINCC2TOT"), ZS("IEINCC2T1"), ZS("IEINCC2T2"), ZS("IEINCC2T3"), ZS("IEINCC2T4"),
    ZS("IEINCC2T5"), ZS("IEINCC2T6"), ZS("IEINCC2T7"), ZS("IEINCC2T8"), ZS("IEINCC2T9"), ZS("IEINCC2TOT"),
    // indices 273-332
    ZS("AEABSC3T1"), ZS("AEABSC3T2"), ZS("AEABSC3T3"), ZS("AEABSC3T4"), ZS("AEABSC3T5"), ZS("AEABSC3T6"),
    ZS("AEABSC3T7"), ZS("AEABSC3T8"), ZS("AEABSC3T9"), ZS("AEABSC3TOT"), ZS("CEABSC3T1"), ZS("CEABSC3T2"),
    ZS("CEABSC3T3"), ZS("CEABSC3T4"), ZS("CEABSC3T5"), ZS("CEABSC3T6"), ZS("CEABSC3T7"), ZS("CEABSC3T8"),
    ZS("CEABSC3T9"), ZS("CEABSC3TOT"), ZS("IEABSC3T1"), ZS("IEABSC3T2"), ZS("IEABSC3T3"), ZS("IEABSC3T4"),
    ZS("IEABSC3T5"), ZS("IEABSC3T6"), ZS("IEABSC3T7"), ZS("IEABSC3T8"), ZS("IEABSC3T9"), ZS("IEABSC3TOT"),
    ZS("AEINCC3T1"), ZS("AEINCC3T2"), ZS("AEINCC3T3"), ZS("AEINCC3T4"), ZS("AEINCC3T5"), ZS("AEINCC3T6"),
    ZS("AEINCC3T7"), ZS("AEINCC3T8"), ZS("AEINCC3T9"), ZS("AEINCC3TOT"), ZS("CEINCC3T1"), ZS("CEINCC3T2"),
    ZS("CEINCC3T3"), ZS("CEINCC3T4"), ZS("CEINCC3T5"), ZS("CEINCC3T6"), ZS("CEINCC3T7"), ZS("CEINCC3T8"),
    ZS("CEINCC3T9"), ZS("CEINCC3TOT"), ZS("IEINCC3T1"), ZS("IEINCC3T2"), ZS("IEINCC3T3"), ZS("IEINCC3T4"),
    ZS("IEINCC3T5"), ZS("IEINCC3T6"), ZS("IEINCC3T7"), ZS("IEINCC3T8"), ZS("IEINCC3T9"), ZS("IEINCC3TOT"),
    // indices 333-350
    ZS("AE1B"), ZS("AE2B"), ZS("AE3B"), ZS("CE1B"), ZS("CE2B"), ZS("CE3B"), ZS("IE1B"), ZS("IE2B"),
    ZS("IE3B"), ZS("NAE1B"), ZS("NAE2B"), ZS("NAE3B"), ZS("NCE1B"), ZS("NCE2B"), ZS("NCE3B"), ZS("NIE1B"),
    ZS("NIE2B"), ZS("NIE3B"),
    // indices 351-358
    ZSB("AEB"), ZSB("CEB"), ZSB("IEB"), ZS("VAEB"), ZSB("NAEB"), ZSB("NCEB"), ZSB("NIEB"), ZS("VNAEB"),
    // indices 359-412
    ZS("AET1B"), ZS("AET2B"), ZS("AET3B"), ZS("AET4B"), ZS("AET5B"), ZS("AET6B"), ZS("AET7B"), ZS("AET8B"),
    ZS("AET9B"), ZS("CET1B"), ZS("CET2B"), ZS("CET3B"), ZS("CET4B"), ZS("CET5B"), ZS("CET6B"), ZS("CET7B"),
    ZS("CET8B"), ZS("CET9B"), ZS("IET1B"), ZS("IET2B"), ZS("IET3B"), ZS("IET4B"), ZS("IET5B"), ZS("IET6B"),
    ZS("IET7B"), ZS("IET8B"), ZS("IET9B"), ZS("NAET1B"), ZS("NAET2B"), ZS("NAET3B"), ZS("NAET4B"),
    ZS("NAET5B"), ZS("NAET6B"), ZS("NAET7B"), ZS("NAET8B"), ZS("NAET9B"), ZS("NCET1B"), ZS("NCET2B"),
    ZS("NCET3B"), ZS("NCET4B"), ZS("NCET5B"), ZS("NCET6B"), ZS("NCET7B"), ZS("NCET8B"), ZS("NCET9B"),
    ZS("NIET1B"), ZS("NIET2B"), ZS("NIET3B"), ZS("NIET4B"), ZS("NIET5B"), ZS("NIET6B"), ZS("NIET7B"),
    ZS("NIET8B"), ZS("NIET9B"),
    // indices 413-430
    ZS("AE1E"), ZS("AE2E"), ZS("AE3E"), ZS("CE1E"), ZS("CE2E"), ZS("CE3E"), ZS("IE1E"), ZS("IE2E"),
    ZS("IE3E"), ZS("NAE1E"), ZS("NAE2E"), ZS("NAE3E"), ZS("NCE1E"), ZS("NCE2E"), ZS("NCE3E"), ZS("NIE1E"),
    ZS("NIE2E"), ZS("NIE3E"),
    // indices 431-438
    ZSB("AEE"), ZSB("CEE"), ZSB("IEE"), ZS("VAEE"), ZSB("NAEE"), ZSB("NCEE"), ZSB("NIEE"), ZS("VNAEE"),
    // indices 439-492
    ZS("AET1E"), ZS("AET2E"), ZS("AET3E"), ZS("AET4E"), ZS("AET5E"), ZS("AET6E"), ZS("AET7E"), ZS("AET8E"),
    ZS("AET9E"), ZS("CET1E"), ZS("CET2E"), ZS("CET3E"), ZS("CET4E"), ZS("CET5E"), ZS("CET6E"), ZS("CET7E"),
    ZS("CET8E"), ZS("CET9E"), ZS("IET1E"), ZS("IET2E"), ZS("IET3E"), ZS("IET4E"), ZS("IET5E"), ZS("IET6E"),
    ZS("IET7E"), ZS("IET8E"), ZS("IET9E"), ZS("NAET1E"), ZS("NAET2E"), ZS("NAET3E"), ZS("NAET4E"),
    ZS("NAET5E"), ZS("NAET6E"), ZS("NAET7E"), ZS("NAET8E"), ZS("NAET9E"), ZS("NCET1E"), ZS("NCET2E"),
    ZS("NCET3E"), ZS("NCET4E"), ZS("NCET5E"), ZS("NCET6E"), ZS("NCET7E"), ZS("NCET8E"), ZS("NCET9E"),
    ZS("NIET1E"), ZS("NIET2E"), ZS("NIET3E"), ZS("NIET4E"), ZS("NIET5E"), ZS("NIET6E"), ZS("NIET7E"),
    ZS("NIET8E"), ZS("NIET9E"),
    // indices 493-495
    ZA("TCI"), ZA("TFI"), ZA("RHI"),
    // indices 496-505
    ZAB("VMX1"), ZAB("VMX2"), ZAB("VMX3"), ZAB("VMX"), ZAB("VMX12"), ZAB("VMX23"), ZAB("VMX31"),
    ZAB("VMX123"), ZA("VNMX"), ZA("HZMX"),
    // indices 506-514
    ZS("AELMX1"), ZS("AELMX2"), ZS("AELMX3"), ZS("AELMX4"), ZS("AELMX5"), ZS("AELMX6"), ZS("AELMX7"),
    ZS("AELMX8"), ZS("AELMX"),
    // indices 515-526
    ZS("APMX1"), ZS("APMX2"), ZS("APMX3"), ZS("APMX"), ZS("CPMX1"), ZS("CPMX2"), ZS("CPMX3"), ZS("CPMX"),
    ZS("IPMX1"), ZS("IPMX2"), ZS("IPMX3"), ZS("IPMX"),
    // indices 527-530
    ZA("PFMX1"), ZA("PFMX2"), ZA("PFMX3"), ZA("PFMX"),
    // indices 531-542
    ZS("NAPMX1"), ZS("NAPMX2"), ZS("NAPMX3"), ZS("NAPMX"), ZS("NCPMX1"), ZS("NCPMX2"), ZS("NCPMX3"),
    ZS("NCPMX"), ZS("NIPMX1"), ZS("NIPMX2"), ZS("NIPMX3"), ZS("NIPMX"),
    // indices 543-546
    ZA("NPFMX1"), ZA("NPFMX2"), ZA("NPFMX3"), ZA("NPFMX"),
    // indices 547-550
    ZS("MDMX1"), ZS("MDMX2"), ZS("MDMX3"), ZS("MDMX"),
    // indices 551-553
    ZA("TCIMX"), ZA("TFIMX"), ZA("RHIMX"),
    // indices 554-563
    ZAB("VMN1"), ZAB("VMN2"), ZAB("VMN3"), ZAB("VMN"), ZAB("VMN12"), ZAB("VMN23"), ZAB("VMN31"),
    ZAB("VMN123"), ZA("VNMN"), ZA("HZMN"),
    // indices 564-572
    ZS("AELMN1"), ZS("AELMN2"), ZS("AELMN3"), ZS("AELMN4"), ZS("AELMN5"), ZS("AELMN6"), ZS("AELMN7"),
    ZS("AELMN8"), ZS("AELMN"),
    // indices 573-584
    ZS("APMN1"), ZS("APMN2"), ZS("APMN3"), ZS("APMN"), ZS("CPMN1"), ZS("CPMN2"), ZS("CPMN3"), ZS("CPMN"),
    ZS("IPMN1"), ZS("IPMN2"), ZS("IPMN3"), ZS("IPMN"),
    // indices 585-588
    ZA("PFMN1"), ZA("PFMN2"), ZA("PFMN3"), ZA("PFMN"),
    // indices 589-600
    ZS("NAPMN1"), ZS("NAPMN2"), ZS("NAPMN3"), ZS("NAPMN"), ZS("NCPMN1"), ZS("NCPMN2"), ZS("NCPMN3"),
    ZS("NCPMN"), ZS("NIPMN1"), ZS("NIPMN2"), ZS("NIPMN3"), ZS("NIPMN"),
    // indices 601-604
    ZA("NPFMN1"), ZA("NPFMN2"), ZA("NPFMN3"), ZA("NPFMN"),
    // indices 605-607
    ZA("TCIMN"), ZA("TFIMN"), ZA("RHIMN"),
};
// clang-format on

#undef ZS
#undef ZA
#undef ZSB
#undef ZAB
