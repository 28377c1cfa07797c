// The real editors of one command row, opened only while the operator edits that row:
// one editor per parameter (drop-down with free text, radio buttons in two columns, single-line
// text), placed exactly where the grid paints them (see TRowLayout). A value is
// committed to the model when the operator picks an item or a button, or finishes a text.
#pragma once

#include "params/uParamGridModel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;

// Radio buttons in two columns; no button is chosen when no caption equals the value.
// A click chooses at once (chosen); the arrow keys only move the choice, which stays
// pending until the row editor commits it (Enter, Tab, or the focus leaving the group).
class TRadioGroupEdit : public QWidget
{
    Q_OBJECT
public:
    TRadioGroupEdit(const QStringList &ACaptions, QWidget *AParent = nullptr);
    void SetValue(const QVariant &AValue);
    QVariant Value() const { return FValue; }
    // The arrow keys moved the choice since the value was last set or chosen.
    bool Pending() const { return FbPending; }
    QAbstractButton *Button(int AIndex) const;
    int ButtonCount() const { return int(FButtons.size()); }

Q_SIGNALS:
    void chosen(const QString &AsCaption);

protected:
    bool eventFilter(QObject *AObj, QEvent *AEvent) override;

private:
    void MoveChoice(int AiStep);

    QButtonGroup *FGroup;
    std::vector<QAbstractButton *> FButtons;
    QStringList FCaptions;
    QVariant FValue;
    bool FbPending = false;
};

class TParamRowEditor : public QWidget
{
    Q_OBJECT
public:
    TParamRowEditor(TParamGridModel *AModel, const QModelIndex &AIndex, QWidget *AParent);
    ~TParamRowEditor() override;

    int EditorCount() const { return int(FEditors.size()); }
    QWidget *EditorWidget(int AiEditor) const;
    // Shows the model's values (only where they differ). With AbKeepTyped, an editor the
    // operator has changed and not yet committed keeps what was typed or chosen, so a
    // value that arrives meanwhile never overwrites it.
    void LoadValues(bool AbKeepTyped = false);
    // Gives the keyboard focus to editor AiEditor when the editor opens.
    void FocusEditor(int AiEditor);

    // Where the editors sit in this widget (the row's value cell), as the grid paints them.
    void SetEditorRects(const std::vector<QRect> &ARects);

Q_SIGNALS:
    // The operator leaves the row: 0 stay, 1 next row, 2 previous row (the hints of
    // QAbstractItemDelegate::EndEditHint: NoHint, EditNextItem, EditPreviousItem).
    void leave(int AiHint);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AObj, QEvent *AEvent) override;

private:
    void Commit(int AiEditor, const QVariant &AValue);
    // Commits a radio group's pending arrow-key choice.
    void CommitPending(int AiEditor);
    void ShowRefusal(int AiEditor);
    QVariant ModelValue(int AiEditor) const;
    void Leave(int AiHint);
    void OnFocusChanged(QWidget *AOld, QWidget *ANow);
    int IndexOfChild(QObject *AObj) const;
    void PlaceEditors();

    QPointer<TParamGridModel> FModel;
    QPersistentModelIndex FIndex;
    std::vector<QWidget *> FEditors;
    std::vector<QRect> FRects;
    QStringList FHints;
    bool FbLeft = false;
    bool FbLoading = false;
    QMetaObject::Connection FFocusConn;
};
