// The interface's language: Chinese (the texts in the code) or English (a translation built into
// the program). Runs on the GUI thread, before the windows are built.
#pragma once

#include <QString>

// "zh", "" (Chinese) or "en" (any case) into AsLang ("zh" or "en"). False for anything else.
bool ParseLanguage(const QString &AsText, QString &AsLang);

// Installs the translation of AsLang into the application, replacing one installed before;
// "zh" removes it. False with the reason when the translation cannot be loaded.
bool InstallLanguage(const QString &AsLang, QString *AsError = nullptr);
