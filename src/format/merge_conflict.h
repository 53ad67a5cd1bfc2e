#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

// A row that a merge left unresolved: one that starts with a conflict marker, "<<<<<<< ",
// "=======" or ">>>>>>> ", as git and other merge tools write them.
struct ConflictMarker {
    // The row, counted from 1 as findings count them, and the file's line it starts on.
    int row = 0;
    qint64 line = 0;
    // The marker's line as it stands, without its line end.
    QString text;
};

// The first such row of the text (the file without its byte-order mark); none where no row
// starts with a marker.
std::optional<ConflictMarker> firstConflictMarker(std::string_view text);
