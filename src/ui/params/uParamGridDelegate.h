// Paints the editors of the parameter grid's command rows (captions with their images in
// column 0, values as drop-down, radio buttons or text in column 1, "," between editors
// at the bottom) and opens the real editors of one row only when the operator edits it.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class TParamGridModel;
class TParamRowEditor;
struct TRowLayout;

class TParamGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TParamGridDelegate(TParamGridModel *AModel, QObject *AParent = nullptr);

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption,
                          const QModelIndex &AIndex) const override;
    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override;
    void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override;
    void updateEditorGeometry(QWidget *AEditor, const QStyleOptionViewItem &AOption,
                              const QModelIndex &AIndex) const override;

    // The editor that the next opened row editor focuses first.
    void SetFocusEditor(int AiEditor) { FiFocusEditor = AiEditor; }
    // The row editor open now, if any.
    TParamRowEditor *OpenEditor() const { return FOpen; }
    // Where the editors of AIndex's row sit in the grid AView (its column widths and font).
    // ACell is the cell's rectangle; it gives the widths when AView is no tree view.
    TRowLayout LayoutOf(const QModelIndex &AIndex, const QWidget *AView, const QFontMetrics &AFm,
                        const QRect &ACell) const;
    // Editor AiEditor of a command row in the cell ACell (caption or value, by AIndex's column).
    QRect EditorRect(const QModelIndex &AIndex, const QWidget *AView, const QRect &ACell, int AiEditor) const;
    // Index of the editor of a command row under APos, or -1.
    int EditorAt(const QModelIndex &AIndex, const QWidget *AView, const QRect &ACell, const QPoint &APos) const;

    // Background and text colour of a cell that is not selected, as painted on APalette.
    QColor CellBackColour(const QModelIndex &AIndex, const QPalette &APalette) const;
    QColor CellTextColour(const QModelIndex &AIndex, const QPalette &APalette) const;

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
    void PaintCaptions(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const;
    void PaintValues(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const;

    TParamGridModel *FModel;
    int FiFocusEditor = 0;
    mutable QPointer<TParamRowEditor> FOpen;
};
