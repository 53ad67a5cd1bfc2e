#pragma once

#include "model/settings_rows.h"
#include "rules/brewing_rules.h"

// The fields of a settings row that fail, judged from its values as they are held: numbers read
// from the file's bytes where the values are stretches of it, so that no text of them is made.
// For a file read without its checks, whose rows are judged only where they are shown.
FieldMask failingFieldsOf(const SettingsRows &rows, qsizetype row);
