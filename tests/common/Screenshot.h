#pragma once
// Pictures of windows as a person would see them: when VIREO_SHOTS_DIR is set (a run under
// Xvfb, see scripts/shots_files.sh), SaveShot writes the widget's window as NAME.png there.
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

inline void SaveShot(QWidget *AWidget, const QString &AsName)
{
    const QString dir = qEnvironmentVariable("VIREO_SHOTS_DIR");
    if (dir.isEmpty() || !AWidget)
        return;
    QCoreApplication::processEvents();
    QDir().mkpath(dir);
    AWidget->window()->grab().save(QDir(dir).filePath(AsName + QStringLiteral(".png")));
}
