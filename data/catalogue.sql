-- The parameter catalogue shipped with the workbench (built into Cmdbase.db).
CREATE TABLE category (
  catg_name TEXT PRIMARY KEY,
  catg_own_category TEXT,
  catg_order INTEGER,
  catg_expand INTEGER,
  catg_caption TEXT,
  catg_hint TEXT
);
CREATE TABLE cmd (
  cmd_name TEXT,
  cmd_own_category TEXT,
  cmd_order INTEGER
);
CREATE TABLE param (
  param_name TEXT,
  param_caption TEXT,
  param_hint TEXT,
  param_type TEXT,
  param_optional TEXT,
  param_def TEXT,
  param_own_cmd TEXT,
  param_order INTEGER
);
