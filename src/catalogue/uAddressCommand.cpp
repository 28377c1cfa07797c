#include "catalogue/uAddressCommand.h"

#include "catalogue/uDmSql.h"
#include "model/uOrder.h"
#include "model/uParam.h"

#include <QCoreApplication>

namespace {

int ParamNamed(const TOdrParams &AParams, std::initializer_list<const char *> ANames)
{
    for (int i = 0; i < AParams.Count(); ++i)
        for (const char *name : ANames)
            if (AParams.GetItem(i)->sParamName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

} // namespace

QStringList TrAddressCommand::SaveValues(const QStringList &ACurrent, const QString &AsIp, const QString &AsMask,
                                         const QString &AsGateway) const
{
    QStringList values;
    for (int i = 0; i < iParamCount; ++i)
        values << (i < ACurrent.size() ? ACurrent.at(i) : Defaults.value(i));
    if (iMode >= 0)
        values[iMode] = sStaticMode;
    if (iIp >= 0)
        values[iIp] = AsIp;
    if (iMask >= 0)
        values[iMask] = AsMask;
    if (iGateway >= 0)
        values[iGateway] = AsGateway;
    return values;
}

QString TrAddressCommand::SaveText(const QStringList &AValues) const
{
    return TSaveOrder::EncodeToSend(sCmdWord, TOdrParams::JoinCommaText(std::vector<QString>(AValues.begin(), AValues.end())));
}

QString TrAddressCommand::RestartText() const
{
    return bNeedsRestart ? TManagerOrder::EncodeToSend(sRestartWord) : QString();
}

TrAddressCommand TAddressCommand::Find(const TOrders &AOrders, QString *AsWhy)
{
    for (int i = 0; i < AOrders.Count(); ++i) {
        const TQueryOrder *q = OrderAs<TQueryOrder>(AOrders.GetItem(i));
        if (!q)
            continue;
        const TOdrParams &params = *q->Params();
        const int ip = ParamNamed(params, {"ip"});
        const int mask = ParamNamed(params, {"mask"});
        if (ip < 0 || mask < 0)
            continue;
        TrAddressCommand c;
        c.iParamCount = params.Count();
        c.iIp = ip;
        c.iMask = mask;
        c.iGateway = ParamNamed(params, {"gw", "gateway"});
        c.iMode = ParamNamed(params, {"mode"});
        for (int k = 0; k < params.Count(); ++k)
            c.Defaults << params.GetItem(k)->sParamDef();
        if (c.iMode >= 0) {
            for (const QString &option : params.GetItem(c.iMode)->sParamOptional().split(u','))
                if (option.trimmed().compare(QLatin1String("STATIC"), Qt::CaseInsensitive) == 0)
                    c.sStaticMode = option.trimmed();
            if (c.sStaticMode.isEmpty()) {
                if (AsWhy)
                    *AsWhy = QCoreApplication::translate("uAddressCommand", "参数目录中命令 %1 的地址方式没有STATIC选项")
                                 .arg(q->sCmdWord());
                return TrAddressCommand();
            }
        }
        c.sCmdWord = q->sCmdWord();
        return c;
    }
    if (AsWhy)
        *AsWhy = QCoreApplication::translate("uAddressCommand", "参数目录中没有设置IP地址的命令(参数ip与mask)");
    return TrAddressCommand();
}

TrAddressCommand TAddressCommand::FromCatalogue(TDataModuleSql &ACatalogue, QString *AsWhy)
{
    TOrders orders;
    QString error;
    if (!ACatalogue.DefQueryOrders(&orders, &error)) {
        if (AsWhy)
            *AsWhy = QCoreApplication::translate("uAddressCommand", "参数目录无法读取: %1").arg(error);
        return TrAddressCommand();
    }
    return Find(orders, AsWhy);
}
