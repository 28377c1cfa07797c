#include "debug/uUiDebug.h"

#include <QCoreApplication>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QRubberBand>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A row of the widget tree. The widget may go while the row stays (a pop-up closes, the grid
// rebuilds its editors): the row forgets it then.
class TWidgetItem : public QTreeWidgetItem
{
public:
    TWidgetItem(QTreeWidgetItem *AParent, QWidget *AWidget, const QStringList &ATexts)
        : QTreeWidgetItem(AParent, ATexts), Widget(AWidget)
    {}
    TWidgetItem(QTreeWidget *ATree, QWidget *AWidget, const QStringList &ATexts)
        : QTreeWidgetItem(ATree, ATexts), Widget(AWidget)
    {}
    QPointer<QWidget> Widget;
};

QWidget *WidgetOf(const QTreeWidgetItem *AItem)
{
    const auto *item = dynamic_cast<const TWidgetItem *>(AItem);
    return item ? item->Widget.data() : nullptr;
}

QString GeometryText(const QWidget *AWidget)
{
    const QRect g = AWidget->geometry();
    return QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

bool IsSimple(int AiType)
{
    switch (AiType) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::QString: return true;
    default: return false;
    }
}

QString WidgetText(const QWidget *AWidget)
{
    const QVariant text = AWidget->property("text");
    if (text.canConvert<QString>())
        return text.toString();
    const QVariant title = AWidget->property("title");
    return title.canConvert<QString>() ? title.toString() : QString();
}
} // namespace

TUiDebugInspector::TUiDebugInspector(QWidget *ATarget)
    : QWidget(ATarget, Qt::Window), FTarget(ATarget), FTree(new QTreeWidget(this)), FProps(new QTableWidget(this)),
      FEdtFind(new QLineEdit(this)), FOutline(new QRubberBand(QRubberBand::Rectangle, ATarget))
{
    setObjectName(QStringLiteral("frmUiDebug"));
    setWindowTitle(QStringLiteral("UI debug"));
    resize(760, 560);
    auto *box = new QVBoxLayout(this);
    auto *findRow = new QHBoxLayout;
    auto *findLabel = new QLabel(QCoreApplication::translate("uUiDebug", "查找控件:"), this);
    findLabel->setBuddy(FEdtFind);
    FEdtFind->setAccessibleName(QCoreApplication::translate("uUiDebug", "查找控件"));
    findRow->addWidget(findLabel);
    findRow->addWidget(FEdtFind, 1);
    box->addLayout(findRow);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setAccessibleName(QCoreApplication::translate("uUiDebug", "控件与属性"));
    FTree->setAccessibleName(QCoreApplication::translate("uUiDebug", "控件树"));
    FTree->setHeaderLabels(
            {QCoreApplication::translate("uUiDebug", "类"), QCoreApplication::translate("uUiDebug", "名称"),
             QCoreApplication::translate("uUiDebug", "可见"), QCoreApplication::translate("uUiDebug", "位置")});
    FProps->setAccessibleName(QCoreApplication::translate("uUiDebug", "属性"));
    FProps->setColumnCount(3);
    FProps->setHorizontalHeaderLabels({QCoreApplication::translate("uUiDebug", "属性"),
                                       QCoreApplication::translate("uUiDebug", "值"),
                                       QCoreApplication::translate("uUiDebug", "类型")});
    FProps->verticalHeader()->setVisible(false);
    FProps->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(FTree);
    split->addWidget(FProps);
    box->addWidget(split, 1);

    FOutline->hide();
    FFlashTimer.setSingleShot(true);
    connect(&FFlashTimer, &QTimer::timeout, FOutline.data(), &QWidget::hide);
    connect(FEdtFind, &QLineEdit::returnPressed, this, [this] { FindWidget(FEdtFind->text()); });
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *AItem) {
        if (!AItem)
            return;
        QWidget *w = WidgetOf(AItem);
        if (w && FTarget && (w == FTarget || FTarget->isAncestorOf(w))) {
            FSelected = w;
            ShowProperties();
            Flash();
        }
    });
    connect(FProps, &QTableWidget::itemChanged, this, &TUiDebugInspector::OnPropertyEdited);
}

TUiDebugInspector::~TUiDebugInspector()
{
    delete FOutline.data(); // it lives on the inspected window
}

QWidget *TUiDebugInspector::Outline() const
{
    return FOutline;
}

void TUiDebugInspector::AddTree(QTreeWidgetItem *AParent, QWidget *AWidget)
{
    if (AWidget == FOutline || AWidget == this)
        return;
    auto *item = new TWidgetItem(AParent, AWidget,
                                 {QString::fromLatin1(AWidget->metaObject()->className()), AWidget->objectName(),
                                  AWidget->isVisible() ? QCoreApplication::translate("uUiDebug", "是")
                                                       : QCoreApplication::translate("uUiDebug", "否"),
                                  GeometryText(AWidget)});
    for (QObject *child : AWidget->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            AddTree(item, w);
}

void TUiDebugInspector::Refresh()
{
    FTree->clear();
    if (!FTarget)
        return;
    auto *root = new TWidgetItem(FTree, FTarget,
                                 {QString::fromLatin1(FTarget->metaObject()->className()), FTarget->objectName(),
                                  QCoreApplication::translate("uUiDebug", "是"), GeometryText(FTarget)});
    for (QObject *child : FTarget->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            AddTree(root, w);
    root->setExpanded(true);
}

bool TUiDebugInspector::FindWidget(const QString &AsText)
{
    if (AsText.isEmpty())
        return false;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        QWidget *w = WidgetOf(*it);
        if (!w)
            continue; // gone since the tree was built
        const QStringList texts = {w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                   w->accessibleName(), WidgetText(w)};
        for (const QString &t : texts) {
            if (t.contains(AsText, Qt::CaseInsensitive)) {
                FTree->setCurrentItem(*it);
                FTree->scrollToItem(*it);
                return true;
            }
        }
    }
    return false;
}

void TUiDebugInspector::SelectWidget(QWidget *AWidget)
{
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        if (AWidget && WidgetOf(*it) == AWidget) {
            FTree->setCurrentItem(*it);
            return;
        }
    }
}

void TUiDebugInspector::ShowProperties()
{
    FbFilling = true;
    FProps->setRowCount(0);
    if (FSelected) {
        const QMetaObject *mo = FSelected->metaObject();
        FProps->setRowCount(mo->propertyCount());
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            const QVariant v = p.read(FSelected);
            auto *name = new QTableWidgetItem(QString::fromLatin1(p.name()));
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            auto *value = new QTableWidgetItem(v.toString());
            const bool editable = p.isWritable() && IsSimple(p.metaType().id());
            value->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                     : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            auto *type = new QTableWidgetItem(QString::fromLatin1(p.typeName()));
            type->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            FProps->setItem(i, 0, name);
            FProps->setItem(i, 1, value);
            FProps->setItem(i, 2, type);
        }
    }
    FbFilling = false;
}

bool TUiDebugInspector::SetProperty(const QString &AsName, const QString &AsText)
{
    if (!FSelected)
        return false;
    const QMetaObject *mo = FSelected->metaObject();
    const int i = mo->indexOfProperty(AsName.toLatin1().constData());
    if (i < 0)
        return false;
    const QMetaProperty p = mo->property(i);
    if (!p.isWritable() || !IsSimple(p.metaType().id()))
        return false;
    QVariant v;
    bool ok = true;
    switch (p.metaType().id()) {
    case QMetaType::Bool: {
        const QString t = AsText.trimmed().toLower();
        ok = t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1") ||
             t == QLatin1String("0");
        v = t == QLatin1String("true") || t == QLatin1String("1");
        break;
    }
    case QMetaType::Int: v = AsText.trimmed().toInt(&ok); break;
    case QMetaType::UInt: v = AsText.trimmed().toUInt(&ok); break;
    case QMetaType::Double: v = AsText.trimmed().toDouble(&ok); break;
    default: v = AsText; break;
    }
    return ok && p.write(FSelected, v);
}

void TUiDebugInspector::OnPropertyEdited(QTableWidgetItem *AItem)
{
    if (FbFilling || !AItem || AItem->column() != 1)
        return;
    const QString name = FProps->item(AItem->row(), 0)->text();
    SetProperty(name, AItem->text());
    ShowProperties(); // shows what the widget took
    Flash();
}

void TUiDebugInspector::Flash()
{
    if (!FOutline)
        return;
    if (!FSelected || !FTarget || !FSelected->isVisible()) {
        FOutline->hide();
        return;
    }
    const QRect r(FSelected->mapTo(FTarget, QPoint(0, 0)), FSelected->size());
    FOutline->setGeometry(r.adjusted(-2, -2, 2, 2));
    FOutline->show();
    FOutline->raise();
    FFlashTimer.start(ciFlashMs);
}
