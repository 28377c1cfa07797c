#include "uIniDocument.h"

namespace {

const QByteArray csBom("\xEF\xBB\xBF");

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray TrimBlanks(const QByteArray &A)
{
    int b = 0, e = A.size();
    while (b < e && IsBlank(A.at(b))) ++b;
    while (e > b && IsBlank(A.at(e - 1))) --e;
    return A.mid(b, e - b);
}

bool SameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool HasLineBreakOrNul(const QString &A)
{
    for (QChar c : A)
        if (c == u'\r' || c == u'\n' || c == QChar(0)) return true;
    return false;
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// Like the system profile reader: one pair of matching quotes around a value is removed.
QByteArray Unquote(const QByteArray &A)
{
    if (A.size() >= 2 && IsQuote(A.at(0)) && A.back() == A.at(0)) return A.mid(1, A.size() - 2);
    return A;
}

// The inverse of trimming and Unquote, so that every value reads back as written: a value
// with blanks at either end, or in a pair of matching quotes, gets one more pair.
QByteArray QuoteIfNeeded(const QByteArray &A)
{
    if (A.isEmpty()) return A;
    const bool blankEnds = IsBlank(A.at(0)) || IsBlank(A.back());
    const bool quoted = A.size() >= 2 && IsQuote(A.at(0)) && A.back() == A.at(0);
    return blankEnds || quoted ? '"' + A + '"' : A;
}

// Cuts a text to at most AiMax UTF-16 units without splitting a surrogate pair.
QString CutText(const QString &A, int AiMax)
{
    if (A.size() <= AiMax) return A;
    int n = AiMax;
    if (n > 0 && A.at(n - 1).isHighSurrogate()) --n;
    return A.left(n);
}

}  // namespace

TIniDocument TIniDocument::Parse(const QByteArray &AData)
{
    TIniDocument doc;
    QByteArray data = AData;
    if (data.startsWith(csBom)) {
        doc.FbBom = true;
        data.remove(0, csBom.size());
    }
    const int firstLf = data.indexOf('\n');
    if (firstLf >= 0) doc.FsLineEnd = (firstLf > 0 && data.at(firstLf - 1) == '\r') ? "\r\n" : "\n";

    int start = 0;
    while (start < data.size()) {
        const int lf = data.indexOf('\n', start);
        TrRawLine line;
        if (lf < 0) {
            line.sText = data.mid(start);
            start = data.size();
        } else {
            const bool crlf = lf > start && data.at(lf - 1) == '\r';
            line.sText = data.mid(start, lf - start - (crlf ? 1 : 0));
            line.sEol = crlf ? "\r\n" : "\n";
            start = lf + 1;
        }
        doc.FLines.append(line);
    }
    return doc;
}

QByteArray TIniDocument::ToBytes() const
{
    QByteArray out;
    if (FbBom) out += csBom;
    for (const TrRawLine &line : FLines) out += line.sText + line.sEol;
    return out;
}

void TIniDocument::InsertLine(int AiAt, const QByteArray &AsText)
{
    // A last line without a line end gets one before anything follows it.
    if (AiAt > 0 && FLines.at(AiAt - 1).sEol.isEmpty()) FLines[AiAt - 1].sEol = FsLineEnd;
    FLines.insert(AiAt, TrRawLine{AsText, FsLineEnd});
}

TIniDocument::TrLine TIniDocument::Classify(const QByteArray &ALine)
{
    TrLine r;
    const QByteArray t = TrimBlanks(ALine);
    if (t.isEmpty() || t.at(0) == ';') return r;
    if (t.at(0) == '[') {
        int close = t.indexOf(']');
        if (close < 0) close = t.size();
        r.Kind = lkSection;
        r.sName = QString::fromUtf8(TrimBlanks(t.mid(1, close - 1)));
        return r;
    }
    const int eq = ALine.indexOf('=');
    if (eq < 0) return r;
    const QByteArray key = TrimBlanks(ALine.left(eq));
    if (key.isEmpty()) return r;
    r.Kind = lkKey;
    r.sName = QString::fromUtf8(key);
    r.iValuePos = eq + 1;
    return r;
}

int TIniDocument::FindSection(const QString &AsSection) const
{
    for (int i = 0; i < FLines.size(); ++i) {
        const TrLine l = Classify(FLines.at(i).sText);
        if (l.Kind == lkSection && SameName(l.sName, AsSection)) return i;
    }
    return -1;
}

int TIniDocument::SectionEnd(int AiSectionLine) const
{
    int i = AiSectionLine + 1;
    while (i < FLines.size() && Classify(FLines.at(i).sText).Kind != lkSection) ++i;
    return i;
}

int TIniDocument::FindKey(int AiSectionLine, const QString &AsKey) const
{
    const int end = SectionEnd(AiSectionLine);
    for (int i = AiSectionLine + 1; i < end; ++i) {
        const TrLine l = Classify(FLines.at(i).sText);
        if (l.Kind == lkKey && SameName(l.sName, AsKey)) return i;
    }
    return -1;
}

bool TIniDocument::FindValue(const QString &AsSection, const QString &AsKey, QString &AsValue) const
{
    const int sec = FindSection(AsSection);
    if (sec < 0) return false;
    const int key = FindKey(sec, AsKey);
    if (key < 0) return false;
    const QByteArray &line = FLines.at(key).sText;
    const TrLine l = Classify(line);
    AsValue = CutText(QString::fromUtf8(Unquote(TrimBlanks(line.mid(l.iValuePos)))), ciMaxValueLen);
    return true;
}

bool TIniDocument::SectionExists(const QString &AsSection) const
{
    return FindSection(AsSection) >= 0;
}

QStringList TIniDocument::SectionNames() const
{
    QStringList names;
    for (const TrRawLine &line : FLines) {
        const TrLine l = Classify(line.sText);
        if (l.Kind == lkSection) names << l.sName;
    }
    return names;
}

QStringList TIniDocument::KeyNames(const QString &AsSection) const
{
    QStringList names;
    const int sec = FindSection(AsSection);
    if (sec < 0) return names;
    const int end = SectionEnd(sec);
    for (int i = sec + 1; i < end; ++i) {
        const TrLine l = Classify(FLines.at(i).sText);
        if (l.Kind == lkKey) names << l.sName;
    }
    return names;
}

bool TIniDocument::SetValue(const QString &AsSection, const QString &AsKey, const QString &AsValue,
                            QString *AsWhyNot)
{
    auto refuse = [AsWhyNot](const QString &AsWhy) {
        if (AsWhyNot) *AsWhyNot = AsWhy;
        return false;
    };
    // A name must parse back as itself: no surrounding blanks, nothing that ends it early,
    // and no leading byte order mark (reading a name as UTF-8 drops one).
    const QByteArray section = AsSection.toUtf8();
    if (section.isEmpty() || TrimBlanks(section) != section || HasLineBreakOrNul(AsSection)
        || AsSection.contains(u']') || AsSection.startsWith(QChar(0xFEFF)))
        return refuse(QStringLiteral("invalid section name \"%1\"").arg(AsSection));
    const QByteArray key = AsKey.toUtf8();
    if (key.isEmpty() || TrimBlanks(key) != key || HasLineBreakOrNul(AsKey) || AsKey.contains(u'=')
        || key.at(0) == ';' || key.at(0) == '[' || AsKey.startsWith(QChar(0xFEFF)))
        return refuse(QStringLiteral("invalid key name \"%1\"").arg(AsKey));
    if (HasLineBreakOrNul(AsValue))
        return refuse(QStringLiteral("the value of %1 holds a line break or NUL").arg(AsKey));
    const QByteArray value = QuoteIfNeeded(AsValue.toUtf8());

    const int sec = FindSection(AsSection);
    if (sec >= 0) {
        const int at = FindKey(sec, AsKey);
        if (at >= 0) {
            // Keep the key as spelled in the file, replace only the value.
            const QByteArray &line = FLines.at(at).sText;
            const int eq = Classify(line).iValuePos - 1;
            FLines[at].sText = TrimBlanks(line.left(eq)) + '=' + value;
            return true;
        }
        // After the section's last non-blank line, so blank separators stay in front of the
        // next section.
        int pos = SectionEnd(sec);
        while (pos > sec + 1 && TrimBlanks(FLines.at(pos - 1).sText).isEmpty()) --pos;
        InsertLine(pos, key + '=' + value);
        return true;
    }
    InsertLine(FLines.size(), '[' + section + ']');
    InsertLine(FLines.size(), key + '=' + value);
    return true;
}
