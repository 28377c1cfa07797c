// Parameters of an AT command: one value set per parameter (default, queried, changed)
// and the owning list that reads and writes one kind of value of all parameters at once
// as comma text.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Index of a value kind in GetByIndex/SetByIndex.
enum : int {
    piDef = -1,      // default value from the catalogue
    piQueried = 0,   // value last read from the module
    piChanged = 1,   // value set by the operator
};

class TOdrParam
{
public:
    // -1 default, 0 queried, 1 changed; any other index reads the default, writes nothing.
    QString GetByIndex(int AIndex) const;
    void SetByIndex(int AIndex, const QString &AValue);

    const QString &sParamOwnCmd() const { return FsParamOwnCmd; }
    const QString &sParamType() const { return FsParamType; }
    const QString &sParamName() const { return FsParamName; }
    const QString &sParamCaption() const { return FsParamCaption; }
    const QString &sParamHint() const { return FsParamHint; }
    const QString &sParamOptional() const { return FsParamOptional; }
    void SetParamOwnCmd(const QString &AValue) { FsParamOwnCmd = AValue; }
    void SetParamType(const QString &AValue) { FsParamType = AValue; }
    void SetParamName(const QString &AValue) { FsParamName = AValue; }
    void SetParamCaption(const QString &AValue) { FsParamCaption = AValue; }
    void SetParamHint(const QString &AValue) { FsParamHint = AValue; }
    void SetParamOptional(const QString &AValue) { FsParamOptional = AValue; }

    QString sParamDef() const { return GetByIndex(piDef); }
    QString sParamQueried() const { return GetByIndex(piQueried); }
    QString sParamChanged() const { return GetByIndex(piChanged); }
    void SetParamDef(const QString &AValue) { SetByIndex(piDef, AValue); }
    void SetParamQueried(const QString &AValue) { SetByIndex(piQueried, AValue); }
    void SetParamChanged(const QString &AValue) { SetByIndex(piChanged, AValue); }

    // The queried and the changed value differ (exact comparison).
    bool bIsChanged() const { return FsParamQueried != FsParamChanged; }
    // A value was read from the module into sParamQueried (a fresh parameter holds only
    // the catalogue's default).
    bool bQueried() const { return FbQueried; }

private:
    QString FsParamOwnCmd;
    QString FsParamType;
    QString FsParamName;
    QString FsParamCaption;
    QString FsParamHint;
    QString FsParamOptional;
    QString FsParamDef;
    QString FsParamQueried;
    QString FsParamChanged;
    bool FbQueried = false;
};

class TOdrParams
{
public:
    TOdrParams() = default;
    TOdrParams(const TOdrParams &) = delete;
    TOdrParams &operator=(const TOdrParams &) = delete;

    // Appends a new empty parameter and returns it (owned by the list).
    TOdrParam *Add();
    int Count() const { return int(FItems.size()); }
    // nullptr when AIndex is out of range.
    TOdrParam *GetItem(int AIndex) const;
    void Clear() { FItems.clear(); }

    // The same-indexed value of every parameter joined as comma text (JoinCommaText).
    QString GetByIndex(int AIndex) const;
    // Splits AValue with SplitCommaText and gives item k to parameter k; surplus items are
    // ignored, parameters without an item keep their value. Returns how many parameters
    // took a value.
    int SetByIndex(int AIndex, const QString &AValue);

    QString sParamsDef() const { return GetByIndex(piDef); }
    QString sParamsQueried() const { return GetByIndex(piQueried); }
    QString sParamsChanged() const { return GetByIndex(piChanged); }
    void SetParamsDef(const QString &AValue) { SetByIndex(piDef, AValue); }
    void SetParamsQueried(const QString &AValue) { SetByIndex(piQueried, AValue); }
    void SetParamsChanged(const QString &AValue) { SetByIndex(piChanged, AValue); }

    // At least one parameter has bIsChanged.
    bool bIsParamsChanged() const;

    // Comma text of a list of values: values containing a space, a control character, a
    // comma or a double quote are double-quoted (inner quotes doubled); a single empty
    // value gives "".
    static QString JoinCommaText(const std::vector<QString> &AValues);
    // The inverse of JoinCommaText: the text is cut at every comma outside a quoted item, so
    // empty items stay in their place (1,,3 gives three values; an empty text one empty
    // value). An item that is wholly in double quotes (the opening quote first, the closing
    // one right before the comma or the end) loses them and has its doubled quotes undone;
    // any other item, blanks and quotes included, is taken as it stands.
    // SplitCommaText(JoinCommaText(v)) == v for every non-empty list v, so values read from a
    // module go back to it unchanged.
    static QStringList SplitCommaText(const QString &AsText);

private:
    std::vector<std::unique_ptr<TOdrParam>> FItems;
};
