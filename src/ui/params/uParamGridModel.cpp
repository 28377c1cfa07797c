#include "params/uParamGridModel.h"

#include <QCoreApplication>

#include "app/uPlainText.h"
#include "params/uGridImages.h"
#include "params/uGridText.h"

#include <QColor>
#include <QFont>

#include <algorithm>

TeEditorKind TGridEditor::KindOfName(const QString &AsKindName)
{
    if (AsKindName == QLatin1String("TcxComboBoxProperties"))
        return ekComboBox;
    if (AsKindName == QLatin1String("TcxRadioGroupProperties"))
        return ekRadioGroup;
    if (AsKindName == QLatin1String("TcxTextEditProperties"))
        return ekTextEdit;
    return ekPlainText;
}

TParamGridModel::TParamGridModel(QObject *AParent) : QAbstractItemModel(AParent)
{}

TParamGridModel::~TParamGridModel() = default;

TGridRow *TParamGridModel::RowOf(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || AIndex.model() != this)
        return nullptr;
    return static_cast<TGridRow *>(AIndex.internalPointer());
}

QModelIndex TParamGridModel::IndexOf(const TGridRow *ARow, int AColumn) const
{
    if (!ARow || ARow == &FRoot)
        return QModelIndex();
    return createIndex(ARow->iRow, AColumn, const_cast<TGridRow *>(ARow));
}

QModelIndex TParamGridModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    const TGridRow *parent = AParent.isValid() ? RowOf(AParent) : &FRoot;
    if (!parent || ARow < 0 || ARow >= int(parent->Children.size()) || AColumn < 0 || AColumn > 1)
        return QModelIndex();
    return createIndex(ARow, AColumn, parent->Children[size_t(ARow)].get());
}

QModelIndex TParamGridModel::parent(const QModelIndex &AIndex) const
{
    const TGridRow *row = RowOf(AIndex);
    if (!row || row->Parent == &FRoot || !row->Parent)
        return QModelIndex();
    return IndexOf(row->Parent);
}

int TParamGridModel::rowCount(const QModelIndex &AParent) const
{
    if (AParent.isValid() && AParent.column() != 0)
        return 0;
    const TGridRow *parent = AParent.isValid() ? RowOf(AParent) : &FRoot;
    return parent ? int(parent->Children.size()) : 0;
}

int TParamGridModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant TParamGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
        return ASection == ColCaption ? QCoreApplication::translate("uParamGridModel", "参数")
                                      : QCoreApplication::translate("uParamGridModel", "值");
    return QVariant();
}

QVariant TParamGridModel::data(const QModelIndex &AIndex, int ARole) const
{
    const TGridRow *row = RowOf(AIndex);
    if (!row)
        return QVariant();
    const bool caption = AIndex.column() == ColCaption;
    switch (ARole) {
    case RowKindRole: return int(row->Kind);
    case RowNameRole: return row->sName;
    case StyleRole: return int(row->Style);
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (row->IsCategory())
            return caption ? row->sCaption : QVariant();
        QStringList parts;
        for (const TGridEditor &e : row->Editors)
            parts << (caption ? e.sCaption : e.ValueText());
        return parts.join(QStringLiteral(" , "));
    }
    case Qt::AccessibleTextRole: {
        if (row->IsCategory())
            return row->sCaption;
        QStringList parts;
        for (const TGridEditor &e : row->Editors) {
            QString part = caption ? e.sCaption : e.sCaption + QStringLiteral(": ") + e.ValueText();
            if (!caption && !e.sRefused.isEmpty())
                part += QStringLiteral(" (") + e.sRefused + u')';
            parts << part;
        }
        return parts.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole: {
        if (row->IsCategory())
            return row->sHint.isEmpty() ? QVariant() : QVariant(PlainToolTip(row->sHint));
        // Every value whole (the row may have had to shorten one), with the catalogue's hint
        // and a refusal below it.
        QStringList lines;
        for (const TGridEditor &e : row->Editors) {
            lines << e.sCaption + QStringLiteral(": ") + e.ValueText();
            if (!e.sHint.isEmpty())
                lines << QStringLiteral("    ") + e.sHint;
            if (!e.sRefused.isEmpty())
                lines << QStringLiteral("    ") + e.sRefused;
        }
        return lines.isEmpty() ? QVariant() : QVariant(PlainToolTip(lines.join(u'\n')));
    }
    case Qt::DecorationRole:
        if (caption && row->IsCategory() && row->iImage >= 0)
            return GridImage(row->iImage, 20);
        return QVariant();
    case Qt::FontRole:
        if (caption && row->bCaptionImp) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (caption && row->bCaptionImp)
            return QColor(Qt::red);
        if (!caption && row->IsCommand()) {
            if (row->Style == cxStyleWaitQueryResult)
                return QColor(Qt::black); // readable on the light yellow also in a dark theme
            if (row->Style == cxStyleQueryResultFailure)
                return QColor(Qt::white);
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (!caption && row->IsCommand()) {
            if (row->Style == cxStyleWaitQueryResult)
                return QColor(255, 255, 128);
            if (row->Style == cxStyleQueryResultFailure)
                return QColor(Qt::red);
        }
        return QVariant();
    default: return QVariant();
    }
}

Qt::ItemFlags TParamGridModel::flags(const QModelIndex &AIndex) const
{
    const TGridRow *row = RowOf(AIndex);
    if (!row)
        return Qt::NoItemFlags;
    if (row->IsCategory())
        return Qt::ItemIsEnabled; // never selected, never edited
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (AIndex.column() == ColValue && !row->Editors.empty())
        f |= Qt::ItemIsEditable;
    return f;
}

void TParamGridModel::Clear()
{
    if (!FiBuilding)
        beginResetModel();
    FRoot.Children.clear();
    FByName.clear();
    FiRowTotal = 0;
    if (!FiBuilding)
        endResetModel();
}

void TParamGridModel::BeginBuild()
{
    if (FiBuilding++ == 0)
        beginResetModel();
}

void TParamGridModel::EndBuild()
{
    if (FiBuilding > 0 && --FiBuilding == 0)
        endResetModel();
}

TGridRow *TParamGridModel::AddRow(TGridRow *AParent, TeGridRowKind AKind, const QString &AsName)
{
    TGridRow *parent = AParent ? AParent : &FRoot;
    const int pos = int(parent->Children.size());
    if (!FiBuilding)
        beginInsertRows(IndexOf(parent), pos, pos);
    parent->Children.push_back(std::make_unique<TGridRow>(AKind, parent));
    TGridRow *row = parent->Children.back().get();
    row->iRow = pos;
    row->sName = AsName;
    IndexRow(row);
    ++FiRowTotal;
    if (!FiBuilding)
        endInsertRows();
    return row;
}

void TParamGridModel::RemoveRow(TGridRow *ARow)
{
    if (!ARow || !ARow->Parent)
        return;
    TGridRow *parent = ARow->Parent;
    const int pos = ARow->iRow;
    if (!FiBuilding)
        beginRemoveRows(IndexOf(parent), pos, pos);
    UnindexTree(ARow);
    parent->Children.erase(parent->Children.begin() + pos);
    for (size_t i = size_t(pos); i < parent->Children.size(); ++i)
        parent->Children[i]->iRow = int(i);
    if (!FiBuilding)
        endRemoveRows();
}

void TParamGridModel::MoveToTop(TGridRow *ARow)
{
    if (!ARow || ARow->Parent != &FRoot || ARow->iRow == 0)
        return;
    const int from = ARow->iRow;
    if (!FiBuilding)
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), 0);
    auto &kids = FRoot.Children;
    std::rotate(kids.begin(), kids.begin() + from, kids.begin() + from + 1);
    for (int i = 0; i <= from; ++i)
        kids[size_t(i)]->iRow = i;
    if (!FiBuilding)
        endMoveRows();
}

void TParamGridModel::SetRowName(TGridRow *ARow, const QString &AsName)
{
    if (!ARow || ARow->sName == AsName)
        return;
    auto it = FByName.find(Key(ARow->sName));
    if (it != FByName.end()) {
        auto &v = it.value();
        v.erase(std::remove(v.begin(), v.end(), ARow), v.end());
        if (v.empty())
            FByName.erase(it);
    }
    ARow->sName = AsName;
    IndexRow(ARow);
}

void TParamGridModel::IndexRow(TGridRow *ARow)
{
    if (!ARow->sName.isEmpty())
        FByName[Key(ARow->sName)].push_back(ARow);
}

void TParamGridModel::UnindexTree(TGridRow *ARow)
{
    auto it = FByName.find(Key(ARow->sName));
    if (it != FByName.end()) {
        auto &v = it.value();
        v.erase(std::remove(v.begin(), v.end(), ARow), v.end());
        if (v.empty())
            FByName.erase(it);
    }
    --FiRowTotal;
    for (auto &kid : ARow->Children)
        UnindexTree(kid.get());
}

bool TParamGridModel::FlatBefore(const TGridRow *A, const TGridRow *B) const
{
    // Paths from the root, compared position by position.
    auto path = [](const TGridRow *R) {
        std::vector<int> p;
        for (; R && R->Parent; R = R->Parent)
            p.push_back(R->iRow);
        std::reverse(p.begin(), p.end());
        return p;
    };
    return path(A) < path(B); // a parent (a prefix) comes before its children
}

TGridRow *TParamGridModel::RowByName(const QString &AsName) const
{
    const auto it = FByName.constFind(Key(AsName));
    if (it == FByName.constEnd() || it.value().empty())
        return nullptr;
    const auto &v = it.value();
    TGridRow *first = v.front();
    for (size_t i = 1; i < v.size(); ++i)
        if (FlatBefore(v[i], first))
            first = v[i];
    return first;
}

void TParamGridModel::ForEachRow(const std::function<void(TGridRow *)> &AFn)
{
    std::function<void(TGridRow *)> walk = [&](TGridRow *ARow) {
        for (auto &kid : ARow->Children) {
            AFn(kid.get());
            walk(kid.get());
        }
    };
    walk(&FRoot);
}

void TParamGridModel::RowChanged(TGridRow *ARow)
{
    if (!ARow || FiBuilding)
        return;
    Q_EMIT dataChanged(IndexOf(ARow, ColCaption), IndexOf(ARow, ColValue));
}

void TParamGridModel::SetStyle(TGridRow *ARow, TeGridStyle AStyle)
{
    if (!ARow || ARow->Style == AStyle)
        return;
    ARow->Style = AStyle;
    if (!FiBuilding) {
        const QModelIndex i = IndexOf(ARow, ColValue);
        Q_EMIT dataChanged(i, i);
    }
}

void TParamGridModel::SetEditorValue(TGridRow *ARow, int AiEditor, const QVariant &AValue)
{
    if (!ARow || AiEditor < 0 || AiEditor >= int(ARow->Editors.size()))
        return;
    ARow->Editors[size_t(AiEditor)].Value = AValue;
    if (!FiBuilding) {
        const QModelIndex i = IndexOf(ARow, ColValue);
        Q_EMIT dataChanged(i, i);
    }
}

void TParamGridModel::SetEditorImage(TGridRow *ARow, int AiEditor, int AiImage)
{
    if (!ARow || AiEditor < 0 || AiEditor >= int(ARow->Editors.size()))
        return;
    ARow->Editors[size_t(AiEditor)].iImage = AiImage;
    if (!FiBuilding) {
        const QModelIndex i = IndexOf(ARow, ColCaption);
        Q_EMIT dataChanged(i, i);
    }
}

void TParamGridModel::ShowReadValue(TGridRow *ARow, int AiEditor, const QVariant &AValue, bool AbKnown)
{
    if (!ARow || AiEditor < 0 || AiEditor >= int(ARow->Editors.size()))
        return;
    TGridEditor &e = ARow->Editors[size_t(AiEditor)];
    e.bKnown = AbKnown;
    e.sRefused.clear();
    SetEditorValue(ARow, AiEditor, AValue);
}

void TParamGridModel::SetEditorRefused(TGridRow *ARow, int AiEditor, const QString &AsWhy)
{
    if (!ARow || AiEditor < 0 || AiEditor >= int(ARow->Editors.size()))
        return;
    TGridEditor &e = ARow->Editors[size_t(AiEditor)];
    if (e.sRefused == AsWhy)
        return;
    e.sRefused = AsWhy;
    if (!FiBuilding) {
        // The value cell alone: an open row editor is told of a single cell's change only.
        const QModelIndex i = IndexOf(ARow, ColValue);
        Q_EMIT dataChanged(i, i);
    }
}

void TParamGridModel::CommitEditorValue(TGridRow *ARow, int AiEditor, const QVariant &AValue)
{
    if (!ARow || AiEditor < 0 || AiEditor >= int(ARow->Editors.size()))
        return;
    TGridEditor &e = ARow->Editors[size_t(AiEditor)];
    e.bKnown = true; // the operator's own value
    e.sRefused.clear();
    SetEditorValue(ARow, AiEditor, AValue);
    Q_EMIT editValueCommitted(ARow, AiEditor);
}

void TParamGridModel::DetachParams()
{
    ForEachRow([](TGridRow *ARow) {
        for (TGridEditor &e : ARow->Editors)
            e.Param = nullptr;
    });
}

QString TParamGridModel::RowValuesText(const TGridRow *ARow)
{
    if (!ARow || ARow->Editors.empty())
        return QString();
    QStringList values;
    for (const TGridEditor &e : ARow->Editors)
        values << e.ValueText();
    return JoinRowValues(values);
}
