#pragma once

#include <QString>

#include <optional>

// The open and save dialogs the workbook asks for a path. Each gives a path, or none when the
// user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // One existing file whose name ends in the extension (given without a point), starting in
    // the folder given.
    virtual std::optional<QString> openFile(const QString &extension, const QString &folder) = 0;
    // A location to save to, in the folder given, proposing the file name; the .csv files are
    // shown, and a name typed without an extension gets .csv.
    virtual std::optional<QString> saveFile(const QString &proposedName, const QString &folder) = 0;
};
