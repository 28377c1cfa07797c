// Texts of the core that the operator may see: errors of sockets, files and transfers. They are
// written in English, the companion's language (it loads no translation); the window shows them
// in Chinese through translations/vireo_core_zh.ts, loaded with the Chinese interface.
// `cmake --build build --target vireo_session_lupdate` collects every CoreTr text into that file.
//
//   *AsError = CoreTr("uParamFile", "cannot write %1: %2").arg(name, why);
#pragma once

#include <QCoreApplication>
#include <QString>

inline QString CoreTr(const char *AsContext, const char *AsText)
{
    return QCoreApplication::translate(AsContext, AsText);
}
