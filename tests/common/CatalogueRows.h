#pragma once
// Writes a parameter catalogue made of the given rows, for tests that need a category tree
// or commands of their own:
//
//   WriteCatalogueRows(path, {"('net','Dev',1,1,'网络','')"},          // category rows
//                            {"('IP','net',1)"},                      // cmd rows
//                            {"('ip','IP','','TcxTextEditProperties','','1.2.3.4','IP',1)"});
//
// Columns: category (catg_name, catg_own_category, catg_order, catg_expand, catg_caption,
// catg_hint), cmd (cmd_name, cmd_own_category, cmd_order), param (param_name, param_caption,
// param_hint, param_type, param_optional, param_def, param_own_cmd, param_order).

#include <QString>
#include <QStringList>

bool WriteCatalogueRows(const QString& APath, const QStringList& ACategories, const QStringList& ACmds,
                        const QStringList& AParams, QString* AsError = nullptr);
