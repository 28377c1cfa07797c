// The rows of the parameter grid as an item model: category rows (the selection row, the
// device row and the catalogue's categories) and command rows with one editor per
// parameter. Column 0 holds the captions, column 1 the values. Rows are found again by
// name without regard to letter case through an index kept true as rows come and go.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TOdrParam;

enum TeGridRowKind { rkCategory, rkCommand };

// Look of a command row's value cells.
enum TeGridStyle {
    cxStyleUnExecuted,
    cxStyleWaitQueryResult,
    cxStyleQueryResultSuccess,
    cxStyleQueryResultFailure,
};

enum TeEditorKind { ekComboBox, ekRadioGroup, ekTextEdit, ekPlainText };

// Image indexes of the grid.
enum : int {
    giImgDevice = 0,
    giImgSelection = 1,
    giImgExportOff = 4,
    giImgExportOn = 5,
    giImgHit = 6,
};

// One editor of a command row. FParam refers to a parameter owned by a device's order;
// it is cleared when those orders go (DetachParams), the row stays.
struct TGridEditor
{
    QString sCaption;
    QString sHint;
    QString sKindName;
    TeEditorKind Kind = ekPlainText;
    QStringList Items; // drop-down items or radio captions
    QVariant Value;    // null: no value
    int iImage = -1;
    bool bReadOnly = false;
    // The value is the module's (read from it) or the operator's (committed): a save may
    // send it. False for the catalogue's defaults and for values a failed read left.
    bool bKnown = false;
    // Why the committed value was refused (shown on the editor); empty when it was not.
    QString sRefused;
    TOdrParam *Param = nullptr;

    QString ValueText() const { return Value.isNull() ? QString() : Value.toString(); }
    // The kind named by a catalogue's editor kind text.
    static TeEditorKind KindOfName(const QString &AsKindName);
};

class TGridRow
{
public:
    TGridRow(TeGridRowKind AKind, TGridRow *AParent) : Kind(AKind), Parent(AParent) {}
    TGridRow(const TGridRow &) = delete;
    TGridRow &operator=(const TGridRow &) = delete;

    TeGridRowKind Kind;
    TGridRow *Parent; // the root for top-level rows
    QString sName;
    QString sCmdWord; // command rows: the command word (outlives the parameters)
    QString sCaption;
    QString sHint;
    int iImage = -1;
    bool bExpanded = true;
    bool bCaptionImp = false; // bold red caption (the selection row)
    TeGridStyle Style = cxStyleUnExecuted;
    std::vector<TGridEditor> Editors;
    std::vector<std::unique_ptr<TGridRow>> Children;
    int iRow = 0; // position among the parent's children

    bool IsCategory() const { return Kind == rkCategory; }
    bool IsCommand() const { return Kind == rkCommand; }
};

class TParamGridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum { ColCaption = 0, ColValue = 1 };
    enum TeRole {
        RowKindRole = Qt::UserRole + 1,
        RowNameRole,
        StyleRole,
    };

    explicit TParamGridModel(QObject *AParent = nullptr);
    ~TParamGridModel() override;

    // QAbstractItemModel
    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &AIndex) const override;
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

    TGridRow *Root() { return &FRoot; }
    TGridRow *RowOf(const QModelIndex &AIndex) const;
    QModelIndex IndexOf(const TGridRow *ARow, int AColumn = ColCaption) const;
    bool IsEmpty() const { return FRoot.Children.empty(); }
    int RowTotal() const { return FiRowTotal; }

    // Removes every row.
    void Clear();
    // Between BeginBuild and EndBuild rows are added without per-row notifications; views
    // see one reset at the end.
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return FiBuilding > 0; }

    // Appends a row under AParent (nullptr: the top level).
    TGridRow *AddRow(TGridRow *AParent, TeGridRowKind AKind, const QString &AsName);
    // Removes a row with everything under it.
    void RemoveRow(TGridRow *ARow);
    // Moves a top-level row to the first place.
    void MoveToTop(TGridRow *ARow);
    void SetRowName(TGridRow *ARow, const QString &AsName);
    // First row, in flat order, whose name equals AsName without regard to letter case.
    TGridRow *RowByName(const QString &AsName) const;
    // Every row in flat (depth-first) order.
    void ForEachRow(const std::function<void(TGridRow *)> &AFn);

    // Notifications of changes made to a row outside a build.
    void RowChanged(TGridRow *ARow);
    void SetStyle(TGridRow *ARow, TeGridStyle AStyle);
    void SetEditorValue(TGridRow *ARow, int AiEditor, const QVariant &AValue);
    void SetEditorImage(TGridRow *ARow, int AiEditor, int AiImage);
    // A value shown from the module (AbKnown: read from it) by a reply.
    void ShowReadValue(TGridRow *ARow, int AiEditor, const QVariant &AValue, bool AbKnown);
    // Marks an editor's committed value as refused (AsWhy shown on it); empty clears the mark.
    void SetEditorRefused(TGridRow *ARow, int AiEditor, const QString &AsWhy);
    // The operator committed a value: stores it and raises editValueCommitted.
    void CommitEditorValue(TGridRow *ARow, int AiEditor, const QVariant &AValue);

    // Forgets every editor's parameter: the orders they belong to are going.
    void DetachParams();

    // Values of a row's editors joined for a save command; empty without editors.
    static QString RowValuesText(const TGridRow *ARow);

Q_SIGNALS:
    void editValueCommitted(TGridRow *ARow, int AiEditor);

private:
    void IndexRow(TGridRow *ARow);
    void UnindexTree(TGridRow *ARow);
    static QString Key(const QString &AsName) { return AsName.toCaseFolded(); }
    bool FlatBefore(const TGridRow *A, const TGridRow *B) const;

    TGridRow FRoot{rkCategory, nullptr};
    QHash<QString, std::vector<TGridRow *>> FByName;
    int FiBuilding = 0;
    int FiRowTotal = 0;
};
