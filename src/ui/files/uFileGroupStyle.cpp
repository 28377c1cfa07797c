#include "files/uFileGroupStyle.h"

#include <QCoreApplication>

#include "support/uRichEditCtrl.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

void StyleFilePane(QPlainTextEdit *APane)
{
    QFont f = APane->font();
    f.setPointSize(14);
    APane->setFont(f);
    APane->setFrameShape(QFrame::NoFrame);
    APane->setLineWrapMode(QPlainTextEdit::NoWrap);
    APane->setTabChangesFocus(true); // Tab leaves the pane for the next control
}

void StyleBoldButton(QPushButton *AButton)
{
    QFont f = AButton->font();
    f.setBold(true);
    AButton->setFont(f);
    AButton->setAccessibleName(AButton->text());
}

void ReportFileError(QWidget *AParent, TRichEditCtrl *ALog, const QString &AsError)
{
    if (ALog)
        ALog->AddWarn(AsError);
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("uFileGroupStyle", "错误"), AsError,
                                QMessageBox::Ok, AParent);
    box->setTextFormat(Qt::PlainText); // quotes file names and contents
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
