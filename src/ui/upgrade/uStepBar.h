#pragma once
// A row of step captions separated by ">", each with an optional failure mark in front of it:
// the progress of an upgrade run along the bottom edge of the upgrade window.

#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QLabel;

class TStepBar : public QWidget
{
    Q_OBJECT
public:
    explicit TStepBar(const QStringList &ACaptions, QWidget *AParent = nullptr);

    int Count() const { return FTexts.size(); }
    // Any other index changes nothing.
    void SetItem(int AiIndex, const QString &AsCaption, bool AbFailed);
    QString Caption(int AiIndex) const;
    bool Failed(int AiIndex) const;

    // Image 0 of the window's image list: a red disc with a white cross.
    static QPixmap FailureImage(int AiSize = 16);

private:
    QList<QLabel *> FMarks;
    QList<QLabel *> FTexts;
    QList<bool> FFailed;
};
