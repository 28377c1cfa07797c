#include "params/uParamGridDelegate.h"

#include "app/uUiColours.h"
#include "params/uGridImages.h"
#include "params/uParamGridModel.h"
#include "params/uParamRowEditor.h"
#include "params/uRowLayout.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTreeView>

namespace {

constexpr int ciPad = 4;
constexpr int ciImage = TRowLayout::ciImage;

std::vector<QRect> Moved(std::vector<QRect> ARects, const QPoint &AOrigin)
{
    for (QRect &r : ARects)
        r.translate(AOrigin);
    return ARects;
}

void DrawSeparators(QPainter *APainter, const std::vector<QRect> &ARects, int AiSep, const QColor &AColor)
{
    APainter->setPen(AColor);
    for (size_t i = 0; i + 1 < ARects.size(); ++i) {
        if (ARects[i + 1].top() != ARects[i].top())
            continue; // the next editor starts a new line
        const QRect r(ARects[i].right() + 1, ARects[i].top(), AiSep, ARects[i].height() - 2);
        APainter->drawText(r, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral(","));
    }
}

// The colour that marks a refused value: red, or the cell's text colour where the whole
// row is already red (a failed read).
QColor RefusalColour(const TGridRow *ARow, const QColor &AText, const QColor &ABack)
{
    return ARow->Style == cxStyleQueryResultFailure ? AText : ReadableColour(QColor(Qt::red), ABack);
}

} // namespace

TParamGridDelegate::TParamGridDelegate(TParamGridModel *AModel, QObject *AParent)
    : QStyledItemDelegate(AParent), FModel(AModel)
{}

TRowLayout TParamGridDelegate::LayoutOf(const QModelIndex &AIndex, const QWidget *AView,
                                        const QFontMetrics &AFm, const QRect &ACell) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    if (!row || !row->IsCommand())
        return TRowLayout::Of(nullptr, 0, 0, AFm);
    // Both columns' widths, whichever cell is asked for: a line holds the same editors in both.
    int captionW = ACell.width() - ciPad, valueW = ACell.width();
    if (const auto *tree = qobject_cast<const QTreeView *>(AView)) {
        int level = tree->rootIsDecorated() ? 1 : 0;
        for (const TGridRow *p = row->Parent; p && p->Parent; p = p->Parent)
            ++level;
        captionW = tree->columnWidth(TParamGridModel::ColCaption) - level * tree->indentation() - ciPad;
        valueW = tree->columnWidth(TParamGridModel::ColValue);
    }
    return TRowLayout::Of(row, captionW, valueW, AFm);
}

QSize TParamGridDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    // A value that needs another number of lines changes the height: the tree view asks again
    // for the height of a row whose data changed.
    return QSize(100, LayoutOf(AIndex, AOption.widget, AOption.fontMetrics, AOption.rect).iHeight);
}

namespace {

std::vector<QRect> CellEditorRects(const TRowLayout &ALayout, const QModelIndex &AIndex, const QRect &ACell)
{
    if (AIndex.column() == TParamGridModel::ColCaption)
        return Moved(ALayout.Captions, ACell.topLeft() + QPoint(ciPad, 0));
    return Moved(ALayout.Values, ACell.topLeft());
}

} // namespace

QRect TParamGridDelegate::EditorRect(const QModelIndex &AIndex, const QWidget *AView, const QRect &ACell,
                                     int AiEditor) const
{
    const QFontMetrics fm = AView ? AView->fontMetrics() : QFontMetrics(QApplication::font());
    const auto rects = CellEditorRects(LayoutOf(AIndex, AView, fm, ACell), AIndex, ACell);
    return AiEditor >= 0 && AiEditor < int(rects.size()) ? rects[size_t(AiEditor)] : QRect();
}

int TParamGridDelegate::EditorAt(const QModelIndex &AIndex, const QWidget *AView, const QRect &ACell,
                                 const QPoint &APos) const
{
    const QFontMetrics fm = AView ? AView->fontMetrics() : QFontMetrics(QApplication::font());
    const auto rects = CellEditorRects(LayoutOf(AIndex, AView, fm, ACell), AIndex, ACell);
    for (size_t k = 0; k < rects.size(); ++k)
        if (rects[k].contains(APos))
            return int(k);
    return -1;
}

QColor TParamGridDelegate::CellBackColour(const QModelIndex &AIndex, const QPalette &APalette) const
{
    const QVariant bg = AIndex.data(Qt::BackgroundRole);
    if (bg.isValid())
        return bg.value<QColor>();
    const TGridRow *row = FModel->RowOf(AIndex);
    return APalette.color(row && row->IsCategory() ? QPalette::AlternateBase : QPalette::Base);
}

QColor TParamGridDelegate::CellTextColour(const QModelIndex &AIndex, const QPalette &APalette) const
{
    const QVariant fg = AIndex.data(Qt::ForegroundRole);
    if (!fg.isValid())
        return APalette.color(QPalette::Text);
    // A colour of the model's own (the red caption) is lightened on a dark palette.
    return ReadableColour(fg.value<QColor>(), CellBackColour(AIndex, APalette));
}

void TParamGridDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (AIndex.data(Qt::ForegroundRole).isValid())
        AOption->palette.setColor(QPalette::Text, CellTextColour(AIndex, AOption->palette));
}

void TParamGridDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    if (!row || row->IsCategory()) {
        QStyleOptionViewItem opt(AOption);
        if (row)
            opt.backgroundBrush = AOption.palette.alternateBase();
        QStyledItemDelegate::paint(APainter, opt, AIndex);
        return;
    }
    if (AIndex.column() == TParamGridModel::ColCaption)
        PaintCaptions(APainter, AOption, AIndex);
    else
        PaintValues(APainter, AOption, AIndex);
}

void TParamGridDelegate::PaintCaptions(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                       const QModelIndex &AIndex) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    APainter->save();
    const bool current = AOption.state & QStyle::State_HasFocus || AOption.state & QStyle::State_Selected;
    if (current)
        APainter->fillRect(AOption.rect, AOption.palette.highlight());
    const QColor text =
            current ? AOption.palette.color(QPalette::HighlightedText) : AOption.palette.color(QPalette::Text);
    const int sep = TRowLayout::SeparatorWidth(AOption.fontMetrics);
    const auto rects = Moved(LayoutOf(AIndex, AOption.widget, AOption.fontMetrics, AOption.rect).Captions,
                             AOption.rect.topLeft() + QPoint(ciPad, 0));
    const int lineH = TRowLayout::LineHeight(AOption.fontMetrics);
    for (size_t k = 0; k < rects.size(); ++k) {
        const TGridEditor &e = row->Editors[k];
        QRect r = rects[k];
        r.setHeight(std::min(r.height(), lineH));
        if (e.iImage >= 0) {
            const QPixmap pm = GridImage(e.iImage, ciImage);
            APainter->drawPixmap(r.left(), r.top() + (r.height() - ciImage) / 2, pm);
            r.setLeft(r.left() + ciImage + 2);
        }
        APainter->setPen(text);
        APainter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                           AOption.fontMetrics.elidedText(e.sCaption, Qt::ElideRight, r.width()));
    }
    DrawSeparators(APainter, rects, sep, text);
    APainter->restore();
}

void TParamGridDelegate::PaintValues(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                     const QModelIndex &AIndex) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    APainter->save();
    const QVariant bg = AIndex.data(Qt::BackgroundRole);
    if (bg.isValid())
        APainter->fillRect(AOption.rect, bg.value<QColor>());
    const QColor text = CellTextColour(AIndex, AOption.palette);
    QPalette pal = AOption.palette;
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Text, text);
    const bool focused = AOption.state & QStyle::State_HasFocus;
    const int sep = TRowLayout::SeparatorWidth(AOption.fontMetrics);
    const auto rects = Moved(LayoutOf(AIndex, AOption.widget, AOption.fontMetrics, AOption.rect).Values,
                             AOption.rect.topLeft());
    const int lineH = TRowLayout::LineHeight(AOption.fontMetrics);
    QStyle *style = AOption.widget ? AOption.widget->style() : QApplication::style();
    for (size_t k = 0; k < rects.size(); ++k) {
        const TGridEditor &e = row->Editors[k];
        const QRect cell = rects[k];
        if (e.Kind == ekRadioGroup) {
            const int rh = TRowLayout::RadioLineHeight(AOption.fontMetrics);
            const int colW = cell.width() / std::max(1, std::min(2, int(e.Items.size())));
            // The style draws a button's ring a shade darker than the window: on a dark
            // palette that is lost on the dark cell, so the ring takes the text's shade.
            QPalette ring = pal;
            if (pal.color(QPalette::Base).lightness() < 128)
                ring.setColor(QPalette::Window, text);
            for (int i = 0; i < e.Items.size(); ++i) {
                QStyleOptionButton b;
                b.rect = QRect(cell.left() + 2 + (i % 2) * colW, cell.top() + 2 + (i / 2) * rh, colW - 4, rh);
                b.text = e.Items.at(i);
                b.palette = ring;
                b.fontMetrics = AOption.fontMetrics;
                b.state = QStyle::State_Enabled |
                          (!e.Value.isNull() && e.Value.toString() == e.Items.at(i) ? QStyle::State_On
                                                                                    : QStyle::State_Off);
                style->drawControl(QStyle::CE_RadioButton, &b, APainter, AOption.widget);
            }
            if (!e.sRefused.isEmpty()) {
                APainter->setPen(QPen(RefusalColour(row, text, CellBackColour(AIndex, AOption.palette)), 1));
                APainter->drawRect(cell.adjusted(0, 1, -1, -2));
            }
            continue;
        }
        QRect r = cell;
        r.setHeight(std::min(r.height(), lineH));
        if (e.Kind == ekComboBox && focused) {
            // The edit button shows on the focused row only.
            QStyleOptionComboBox c;
            c.rect = r.adjusted(0, 1, 0, -1);
            c.editable = true;
            c.frame = false;
            c.currentText = e.ValueText();
            c.palette = pal;
            c.state = QStyle::State_Enabled;
            c.subControls = QStyle::SC_ComboBoxArrow;
            style->drawComplexControl(QStyle::CC_ComboBox, &c, APainter, AOption.widget);
            r = style->subControlRect(QStyle::CC_ComboBox, &c, QStyle::SC_ComboBoxEditField, AOption.widget);
        }
        APainter->setPen(text);
        if (!e.sRefused.isEmpty()) {
            // A refused value (or one the row lacks): framed and written in the warning colour
            // until it is mended.
            const QColor warn = RefusalColour(row, text, CellBackColour(AIndex, AOption.palette));
            APainter->setPen(QPen(warn, 1));
            APainter->drawRect(r.adjusted(0, 1, -1, -2));
            APainter->setPen(warn);
        }
        APainter->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           AOption.fontMetrics.elidedText(e.ValueText(), Qt::ElideRight, r.width() - 4));
    }
    DrawSeparators(APainter, rects, sep, text);
    if (focused) {
        APainter->setPen(QPen(AOption.palette.color(QPalette::Highlight), 1, Qt::DotLine));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(AOption.rect.adjusted(0, 0, -1, -1));
    }
    APainter->restore();
}

QWidget *TParamGridDelegate::createEditor(QWidget *AParent, const QStyleOptionViewItem &,
                                          const QModelIndex &AIndex) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    if (!row || !row->IsCommand() || row->Editors.empty())
        return nullptr;
    auto *editor = new TParamRowEditor(FModel, AIndex, AParent);
    editor->FocusEditor(FiFocusEditor);
    auto *self = const_cast<TParamGridDelegate *>(this);
    connect(editor, &TParamRowEditor::leave, self, [self, editor](int AiHint) {
        Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::EndEditHint(AiHint));
    });
    FOpen = editor;
    return editor;
}

void TParamGridDelegate::setEditorData(QWidget *AEditor, const QModelIndex &) const
{
    // A value shown while the operator edits the row (a reply) leaves what is typed alone.
    if (auto *editor = qobject_cast<TParamRowEditor *>(AEditor))
        editor->LoadValues(true);
}

void TParamGridDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Values are committed editor by editor as the operator finishes them.
}

void TParamGridDelegate::updateEditorGeometry(QWidget *AEditor, const QStyleOptionViewItem &AOption,
                                              const QModelIndex &AIndex) const
{
    if (auto *editor = qobject_cast<TParamRowEditor *>(AEditor))
        editor->SetEditorRects(LayoutOf(AIndex, AOption.widget, AOption.fontMetrics, AOption.rect).Values);
    AEditor->setGeometry(AOption.rect);
}
