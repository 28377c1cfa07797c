#include "params/uParamRowEditor.h"

#include "app/uPlainText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {

QString EscapeMnemonic(QString AsText)
{
    return AsText.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool IsInside(const QWidget *AWidget, const QWidget *AOuter)
{
    // Across window borders too: a drop-down's list is a window of its own.
    for (const QWidget *w = AWidget; w; w = w->parentWidget())
        if (w == AOuter)
            return true;
    return false;
}

} // namespace

TRadioGroupEdit::TRadioGroupEdit(const QStringList &ACaptions, QWidget *AParent)
    : QWidget(AParent), FGroup(new QButtonGroup(this)), FCaptions(ACaptions)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < ACaptions.size(); ++i) {
        auto *b = new QRadioButton(EscapeMnemonic(ACaptions.at(i)), this);
        b->setAccessibleName(ACaptions.at(i));
        FGroup->addButton(b, i);
        FButtons.push_back(b);
        grid->addWidget(b, i / 2, i % 2);
        b->installEventFilter(this);
    }
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int AId) {
        if (AId < 0 || AId >= FCaptions.size())
            return;
        FValue = FCaptions.at(AId);
        FbPending = false;
        Q_EMIT chosen(FCaptions.at(AId));
    });
}

bool TRadioGroupEdit::eventFilter(QObject *AObj, QEvent *AEvent)
{
    // The buttons' own arrow keys would click (and so save) on every step.
    if (AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up: MoveChoice(-1); return true;
            case Qt::Key_Right:
            case Qt::Key_Down: MoveChoice(1); return true;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(AObj, AEvent);
}

void TRadioGroupEdit::MoveChoice(int AiStep)
{
    const int count = int(FButtons.size());
    if (count == 0)
        return;
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (FButtons[size_t(i)]->hasFocus())
            at = i;
    if (at < 0)
        for (int i = 0; i < count; ++i)
            if (FButtons[size_t(i)]->isChecked())
                at = i;
    const int next = at < 0 ? 0 : std::clamp(at + AiStep, 0, count - 1);
    QAbstractButton *b = FButtons[size_t(next)];
    b->setChecked(true);
    b->setFocus(Qt::OtherFocusReason);
    if (!FValue.isNull() && FValue.toString() == FCaptions.at(next))
        return;
    FValue = FCaptions.at(next);
    FbPending = true;
}

QAbstractButton *TRadioGroupEdit::Button(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FButtons.size()) ? FButtons[size_t(AIndex)] : nullptr;
}

void TRadioGroupEdit::SetValue(const QVariant &AValue)
{
    FValue = AValue;
    FbPending = false;
    const int chosenAt = AValue.isNull() ? -1 : FCaptions.indexOf(AValue.toString());
    FGroup->setExclusive(false);
    for (size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setChecked(int(i) == chosenAt);
    FGroup->setExclusive(true);
}

TParamRowEditor::TParamRowEditor(TParamGridModel *AModel, const QModelIndex &AIndex, QWidget *AParent)
    : QWidget(AParent), FModel(AModel), FIndex(AIndex)
{
    setAutoFillBackground(true);
    const TGridRow *row = AModel->RowOf(AIndex);
    if (!row)
        return;
    setAccessibleName(AModel->data(AIndex.siblingAtColumn(0), Qt::DisplayRole).toString());
    for (int k = 0; k < int(row->Editors.size()); ++k) {
        const TGridEditor &e = row->Editors[size_t(k)];
        QWidget *w = nullptr;
        switch (e.Kind) {
        case ekComboBox: {
            auto *combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(e.Items);
            connect(combo, qOverload<int>(&QComboBox::activated), this,
                    [this, k, combo](int) { Commit(k, combo->currentText()); });
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                    [this, k, combo] { Commit(k, combo->currentText()); });
            combo->lineEdit()->installEventFilter(this);
            combo->lineEdit()->setAccessibleName(e.sCaption);
            w = combo;
            break;
        }
        case ekRadioGroup: {
            auto *radio = new TRadioGroupEdit(e.Items, this);
            connect(radio, &TRadioGroupEdit::chosen, this,
                    [this, k](const QString &AsCaption) { Commit(k, AsCaption); });
            for (int b = 0; b < radio->ButtonCount(); ++b)
                radio->Button(b)->installEventFilter(this);
            w = radio;
            break;
        }
        case ekTextEdit:
        case ekPlainText: {
            auto *edit = new QLineEdit(this);
            edit->setFrame(false);
            connect(edit, &QLineEdit::editingFinished, this, [this, k, edit] { Commit(k, edit->text()); });
            w = edit;
            break;
        }
        }
        w->setAccessibleName(e.sCaption);
        w->setToolTip(PlainToolTip(e.sHint)); // from the catalogue file
        w->installEventFilter(this);
        FEditors.push_back(w);
        FHints << e.sHint;
    }
    FFocusConn = connect(qApp, &QApplication::focusChanged, this, &TParamRowEditor::OnFocusChanged);
    LoadValues();
    FocusEditor(0);
}

TParamRowEditor::~TParamRowEditor()
{
    // The editors go after this object's own parts: their focus changes are not ours.
    disconnect(FFocusConn);
}

QWidget *TParamRowEditor::EditorWidget(int AiEditor) const
{
    return AiEditor >= 0 && AiEditor < int(FEditors.size()) ? FEditors[size_t(AiEditor)] : nullptr;
}

QVariant TParamRowEditor::ModelValue(int AiEditor) const
{
    const TGridRow *row = FModel ? FModel->RowOf(FIndex) : nullptr;
    if (!row || AiEditor < 0 || AiEditor >= int(row->Editors.size()))
        return QVariant();
    return row->Editors[size_t(AiEditor)].Value;
}

void TParamRowEditor::LoadValues(bool AbKeepTyped)
{
    FbLoading = true;
    for (int k = 0; k < int(FEditors.size()); ++k) {
        const QVariant v = ModelValue(k);
        const QString text = v.isNull() ? QString() : v.toString();
        QWidget *w = FEditors[size_t(k)];
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->currentText() != text && !(AbKeepTyped && combo->lineEdit()->isModified()))
                combo->setEditText(text);
        } else if (auto *radio = qobject_cast<TRadioGroupEdit *>(w)) {
            if (!(AbKeepTyped && radio->Pending()))
                radio->SetValue(v);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->text() != text && !(AbKeepTyped && edit->isModified()))
                edit->setText(text);
        }
        ShowRefusal(k);
    }
    FbLoading = false;
}

void TParamRowEditor::ShowRefusal(int AiEditor)
{
    const TGridRow *row = FModel ? FModel->RowOf(FIndex) : nullptr;
    QWidget *w = EditorWidget(AiEditor);
    if (!row || !w || AiEditor >= int(row->Editors.size()) || AiEditor >= FHints.size())
        return;
    const QString &why = row->Editors[size_t(AiEditor)].sRefused;
    if (w->accessibleDescription() == why)
        return;
    w->setAccessibleDescription(why);
    const QString hint = FHints.at(AiEditor);
    w->setToolTip(why.isEmpty() ? hint : hint.isEmpty() ? why : why + u'\n' + hint);
    if (why.isEmpty()) {
        w->setPalette(QPalette()); // the inherited colours again
        return;
    }
    QPalette pal = w->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, Qt::red);
    w->setPalette(pal);
}

void TParamRowEditor::FocusEditor(int AiEditor)
{
    QWidget *w = EditorWidget(AiEditor);
    if (!w)
        return;
    if (auto *radio = qobject_cast<TRadioGroupEdit *>(w)) {
        // The chosen button, else the first one, takes the focus.
        QAbstractButton *target = radio->Button(0);
        for (int b = 0; b < radio->ButtonCount(); ++b)
            if (radio->Button(b)->isChecked())
                target = radio->Button(b);
        if (target)
            w = target;
    }
    setFocusProxy(w);
    if (isVisible())
        w->setFocus();
}

void TParamRowEditor::Commit(int AiEditor, const QVariant &AValue)
{
    if (FbLoading || !FModel || !FIndex.isValid())
        return;
    // What was typed is now the committed value: later values from the module may show.
    if (auto *combo = qobject_cast<QComboBox *>(EditorWidget(AiEditor)))
        combo->lineEdit()->setModified(false);
    else if (auto *edit = qobject_cast<QLineEdit *>(EditorWidget(AiEditor)))
        edit->setModified(false);
    const QVariant old = ModelValue(AiEditor);
    const QString text = AValue.toString();
    if (!old.isNull() && old.toString() == text)
        return;
    if (old.isNull() && text.isEmpty() && !qobject_cast<TRadioGroupEdit *>(EditorWidget(AiEditor)))
        return; // nothing typed into an editor without a value
    TGridRow *row = FModel->RowOf(FIndex);
    if (row)
        FModel->CommitEditorValue(row, AiEditor, text);
}

void TParamRowEditor::CommitPending(int AiEditor)
{
    auto *radio = qobject_cast<TRadioGroupEdit *>(EditorWidget(AiEditor));
    if (!radio || !radio->Pending())
        return;
    const QVariant value = radio->Value();
    radio->SetValue(value); // no longer pending
    Commit(AiEditor, value);
}

int TParamRowEditor::IndexOfChild(QObject *AObj) const
{
    for (int k = 0; k < int(FEditors.size()); ++k)
        if (AObj == FEditors[size_t(k)] || IsInside(qobject_cast<QWidget *>(AObj), FEditors[size_t(k)]))
            return k;
    return -1;
}

bool TParamRowEditor::eventFilter(QObject *AObj, QEvent *AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return QWidget::eventFilter(AObj, AEvent);
    auto *key = static_cast<QKeyEvent *>(AEvent);
    const int k = IndexOfChild(AObj);
    if (k < 0)
        return false;
    const int last = int(FEditors.size()) - 1;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (key->modifiers() & Qt::ControlModifier)
            return false;
        // Finish this editor (a text commits on focus loss), then the next cell.
        if (auto *combo = qobject_cast<QComboBox *>(EditorWidget(k)))
            Commit(k, combo->currentText());
        else if (auto *edit = qobject_cast<QLineEdit *>(EditorWidget(k)))
            Commit(k, edit->text());
        else
            CommitPending(k);
        if (FbLeft)
            return true; // the commit's handlers closed this editor
        if (k < last) {
            FocusEditor(k + 1);
        } else {
            Leave(1);
        }
        return true;
    }
    case Qt::Key_Backtab:
        CommitPending(k);
        if (FbLeft)
            return true;
        if (k > 0)
            FocusEditor(k - 1);
        else
            Leave(2);
        return true;
    case Qt::Key_Escape:
        LoadValues(); // back to the values the grid holds
        Leave(0);
        return true;
    default: return false;
    }
}

void TParamRowEditor::Leave(int AiHint)
{
    if (FbLeft)
        return;
    FbLeft = true;
    Q_EMIT leave(AiHint);
}

void TParamRowEditor::OnFocusChanged(QWidget *AOld, QWidget *ANow)
{
    if (FbLeft)
        return;
    // A radio group's choice is committed when the focus leaves the group.
    const int from = AOld ? IndexOfChild(AOld) : -1;
    if (from >= 0 && (!ANow || IndexOfChild(ANow) != from))
        CommitPending(from);
    if (FbLeft || !ANow || IsInside(ANow, this))
        return;
    Leave(0);
}

void TParamRowEditor::SetEditorRects(const std::vector<QRect> &ARects)
{
    if (ARects == FRects)
        return;
    FRects = ARects;
    PlaceEditors();
}

void TParamRowEditor::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    PlaceEditors();
}

void TParamRowEditor::PlaceEditors()
{
    if (FRects.size() != FEditors.size())
        return; // placed once the grid has told where
    for (size_t k = 0; k < FEditors.size(); ++k) {
        QRect r = FRects[k];
        if (!qobject_cast<TRadioGroupEdit *>(FEditors[k])) {
            // One-line editors sit at the top of a taller line.
            r.setHeight(std::min(r.height(), FEditors[k]->sizeHint().height()));
        }
        FEditors[k]->setGeometry(r);
    }
}
