#pragma once

#include <QString>

#include <optional>

// The open and save dialogs the workbook asks for a path. Each gives a path, or none when the
// user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // One existing file whose name ends in the extension (given without a point).
    virtual std::optional<QString> openFile(const QString &extension) = 0;
    // A location to save to, proposing the file name; no file-type filter.
    virtual std::optional<QString> saveFile(const QString &proposedName) = 0;
};
