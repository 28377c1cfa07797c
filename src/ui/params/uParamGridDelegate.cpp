#include "params/uParamGridDelegate.h"

#include "app/uUiColours.h"
#include "params/uGridImages.h"
#include "params/uParamGridModel.h"
#include "params/uParamRowEditor.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int ciPad = 4;
constexpr int ciImage = 20;

int LineHeight(const QFontMetrics &AFm)
{
    return std::max(AFm.height() + 8, ciImage + 4);
}

int RadioLineHeight(const QFontMetrics &AFm)
{
    return AFm.height() + 6;
}

void DrawSeparators(QPainter *APainter, const std::vector<QRect> &ARects, int AiSep, const QColor &AColor)
{
    APainter->setPen(AColor);
    for (size_t i = 0; i + 1 < ARects.size(); ++i) {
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

QSize TParamGridDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    const QFontMetrics fm = AOption.fontMetrics;
    int h = LineHeight(fm);
    if (row && row->IsCommand()) {
        for (const TGridEditor &e : row->Editors)
            if (e.Kind == ekRadioGroup)
                h = std::max(h, int((e.Items.size() + 1) / 2) * RadioLineHeight(fm) + 4);
    }
    return QSize(100, h);
}

int TParamGridDelegate::EditorAt(const QModelIndex &AIndex, const QRect &ACell, const QPoint &APos) const
{
    const TGridRow *row = FModel->RowOf(AIndex);
    if (!row || !row->IsCommand() || row->Editors.empty())
        return -1;
    const QFontMetrics fm(QApplication::font());
    const auto rects = TParamRowEditor::RowEditorRects(row, ACell, fm);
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
    const int sep = TParamRowEditor::SeparatorWidth(AOption.fontMetrics);
    const auto rects = TParamRowEditor::RowEditorRects(row, AOption.rect.adjusted(ciPad, 0, 0, 0), AOption.fontMetrics);
    const int lineH = LineHeight(AOption.fontMetrics);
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
    const int sep = TParamRowEditor::SeparatorWidth(AOption.fontMetrics);
    const auto rects = TParamRowEditor::RowEditorRects(row, AOption.rect, AOption.fontMetrics);
    const int lineH = LineHeight(AOption.fontMetrics);
    QStyle *style = AOption.widget ? AOption.widget->style() : QApplication::style();
    for (size_t k = 0; k < rects.size(); ++k) {
        const TGridEditor &e = row->Editors[k];
        const QRect cell = rects[k];
        if (e.Kind == ekRadioGroup) {
            const int rh = RadioLineHeight(AOption.fontMetrics);
            const int colW = cell.width() / 2;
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
                                              const QModelIndex &) const
{
    AEditor->setGeometry(AOption.rect);
}
