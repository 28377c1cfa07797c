// The text of an INI file held line by line, so that an edit changes only the line it
// touches: section order, key order, comments, unknown keys and unknown sections stay as
// they are. Section and key names are matched without regard to letter case; the first
// matching section and the first matching key in it win (as with the system profile API).
//
// File format choices: text is UTF-8 (a leading byte-order mark is kept). Every line keeps
// its own line end (CR LF or LF); added lines take the file's first line end, and a new
// file gets CR LF. Lines other than the ones written are kept byte for byte, whatever
// their encoding.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TIniDocument
{
public:
    // Longest value text a read returns (longer values are cut to this many characters).
    static constexpr int ciMaxValueLen = 2047;

    static TIniDocument Parse(const QByteArray &AData);
    QByteArray ToBytes() const;

    // True and AsValue = the key's value when the key exists: blanks around it and one pair
    // of matching quotes (" or ') are removed, and it is cut to ciMaxValueLen characters.
    bool FindValue(const QString &AsSection, const QString &AsKey, QString &AsValue) const;
    bool SectionExists(const QString &AsSection) const;
    QStringList SectionNames() const;                        // in file order, as spelled
    QStringList KeyNames(const QString &AsSection) const;    // of the first matching section

    // Replaces the key's value in place, or adds the key at the end of its section, or adds
    // the section at the end of the file. A value with blanks at either end or in matching
    // quotes is written in one more pair of double quotes, so it reads back unchanged. Refuses (false, with a reason) a section or key
    // name that would not read back as itself, and a value holding CR, LF or NUL, since
    // those would change the file's structure.
    bool SetValue(const QString &AsSection, const QString &AsKey, const QString &AsValue,
                  QString *AsWhyNot = nullptr);

private:
    enum TeLineKind { lkOther, lkSection, lkKey };
    struct TrLine
    {
        TeLineKind Kind = lkOther;
        QString sName;   // section or key name, trimmed
        int iValuePos = -1;  // byte offset of the value's first byte (keys only)
    };
    static TrLine Classify(const QByteArray &ALine);
    int FindSection(const QString &AsSection) const;          // line index or -1
    int SectionEnd(int AiSectionLine) const;                   // index after its last line
    int FindKey(int AiSectionLine, const QString &AsKey) const;  // line index or -1

    struct TrRawLine
    {
        QByteArray sText;  // without its line end
        QByteArray sEol;   // "\r\n", "\n", or empty for a last line without one
    };
    void InsertLine(int AiAt, const QByteArray &AsText);

    QList<TrRawLine> FLines;
    QByteArray FsLineEnd = "\r\n";  // for added lines
    bool FbBom = false;
};
