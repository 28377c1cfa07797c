// Search answers: field splitting and adding devices.
#include "check.h"
#include "parse/uParseImpl.h"
#include "support/uPublic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QString sText = FuzzText(AData, ASize);
    const QStringList AFields = TMultiOrderParse::SplitSearchFields(sText);

    // Joining the fields as comma text and splitting again gives the same fields.
    FUZZ_CHECK(TMultiOrderParse::SplitSearchFields(
                   TOdrParams::JoinCommaText(std::vector<QString>(AFields.begin(), AFields.end())))
               == AFields);

    TrSocketBinding ABinding;
    ABinding.sIP = QStringLiteral("198.18.0.1");
    ABinding.iPort = 48899;
    ABinding.sPeerIP = QStringLiteral("198.18.0.7");
    ABinding.iPeerPort = 1024;
    ABinding.iIndex = 3;

    TDevices ADevs;
    TMultiOrderParse AParse(gsDefSearchWord);
    TDevice *ADev = AParse.AddNewDev(&ADevs, sText, ABinding);
    const bool bExpected = AFields.size() == 4 && IsIp(AFields[0]) && IsMac(AFields[1]);
    FUZZ_CHECK((ADev != nullptr) == bExpected);
    FUZZ_CHECK(ADevs.Count() == (bExpected ? 1 : 0));
    if (ADev) {
        FUZZ_CHECK(ADev->DsIp() == AFields[0] && ADev->DsMac() == AFields[1]);
        FUZZ_CHECK(ADev->DsName() == AFields[2] && ADev->DsVer() == AFields[3]);
        FUZZ_CHECK(ADev->BindPeerIP() == ABinding.sPeerIP && ADev->BindIndex() == 3);
        FUZZ_CHECK(ADevs.GetDevByMac(AFields[1]) == ADev);
        FUZZ_CHECK(ADevs.GetDevByPeer(ABinding) == ADev);
        // The same answer again is a second device; lookups keep finding the first.
        TDevice *ASecond = AParse.AddNewDev(&ADevs, sText, ABinding);
        FUZZ_CHECK(ASecond && ASecond != ADev && ADevs.Count() == 2);
        FUZZ_CHECK(ADevs.GetDevByMac(AFields[1]) == ADev);
    }
    return 0;
}
