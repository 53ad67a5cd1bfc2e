#pragma once

#include "format/settings_layout.h"
#include "format/spreadsheet_text.h"
#include "i18n/user_facing_error.h"

#include <QByteArrayView>

#include <optional>

// A refusal of the strict reading as it is to be told: where the file reads once read as
// spreadsheets and data tools write it (inDialectForm), or its rows end with LF alone and are
// too few, one that names the cause; none where the refusal stands as it is.
std::optional<SpreadsheetShapeRefused> spreadsheetRefusal(QByteArrayView bytes,
                                                          const UserFacingError &refusal);

// Puts into the file's rewrites what reading its text so mended: its rows of text as the file
// holds them, where they changed, and the rest of the shapes. The file is the reading of
// text.bytes.
void noteSpreadsheetRewrites(SettingsFile &file, const SpreadsheetText &text);
