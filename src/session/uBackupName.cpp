#include "session/uBackupName.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

const QString TBackupName::csTimeFormat = QStringLiteral("yyyyMMdd-hhmmss");

namespace {

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Device names that Windows keeps for itself, with any extension.
bool IsReservedName(const QString &AsName)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(AsName).hasMatch();
}

} // namespace

QString TBackupName::NormalMac(const QString &AsMac)
{
    QString mac;
    for (const QChar c : AsMac) {
        if (c == u':' || c == u'-' || c == u'.' || c == u' ')
            continue;
        if (!IsHex(c))
            return QString();
        mac += c.toUpper();
    }
    return mac.size() == 12 ? mac : QString();
}

QString TBackupName::SafeName(const QString &AsName)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString name;
    for (const QChar c : AsName) {
        // "_" separates the parts of the file name: kept out of the name part, so that the
        // parts can be found again from both ends whatever the name holds.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c) || c.isSpace() || c == u'_'
            || c.isSurrogate() || c.category() == QChar::Other_Format)
            name += u'-';
        else
            name += c;
        if (name.size() >= ciMaxNameLen)
            break;
    }
    while (name.endsWith(u'.') || name.endsWith(u'-'))
        name.chop(1);
    while (name.startsWith(u'.') || name.startsWith(u'-'))
        name.remove(0, 1);
    if (name.isEmpty())
        return QStringLiteral("module");
    if (IsReservedName(name))
        name.prepend(u'-');
    return name;
}

QString TBackupName::Make(const QString &AsMac, const QString &AsName, const QDateTime &ATime)
{
    const QString mac = NormalMac(AsMac);
    if (mac.isEmpty())
        return QString();
    return QStringLiteral("%1_%2_%3.txt").arg(mac, SafeName(AsName), ATime.toString(csTimeFormat));
}

bool TBackupName::Parse(const QString &AsFileName, TrBackupName *AName)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9A-Fa-f]{12})_(.+)_([0-9]{8}-[0-9]{6})\\.txt$"));
    const QRegularExpressionMatch m = form.match(QFileInfo(AsFileName).fileName());
    if (!m.hasMatch())
        return false;
    const QDateTime time = QDateTime::fromString(m.captured(3), csTimeFormat);
    if (!time.isValid())
        return false;
    if (AName) {
        AName->sMac = m.captured(1).toUpper();
        AName->sName = m.captured(2);
        AName->Time = time;
    }
    return true;
}
