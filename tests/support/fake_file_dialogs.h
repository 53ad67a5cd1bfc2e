#pragma once

#include "platform/file_dialogs.h"

#include <QStringList>

// Answers the dialogs with queued paths (none when the queue is empty, as a cancel) and records
// what was asked.
class FakeFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(const QString &extension, const QString &folder) override {
        openRequests.append(extension);
        openFolders.append(folder);
        return take(openAnswers);
    }
    std::optional<QString> saveFile(const QString &proposedName, const QString &folder) override {
        saveRequests.append(proposedName);
        saveFolders.append(folder);
        return take(saveAnswers);
    }

    QList<std::optional<QString>> openAnswers;
    QList<std::optional<QString>> saveAnswers;
    QStringList openRequests;
    QStringList saveRequests;
    // The folders each dialog started in.
    QStringList openFolders;
    QStringList saveFolders;

private:
    static std::optional<QString> take(QList<std::optional<QString>> &answers) {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
};
