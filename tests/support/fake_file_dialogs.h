#pragma once

#include "platform/file_dialogs.h"

#include <QStringList>

// Answers the dialogs with queued paths (none when the queue is empty, as a cancel) and records
// what was asked.
class FakeFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(const QString &extension) override {
        openRequests.append(extension);
        return take(openAnswers);
    }
    std::optional<QString> saveFile(const QString &proposedName) override {
        saveRequests.append(proposedName);
        return take(saveAnswers);
    }

    QList<std::optional<QString>> openAnswers;
    QList<std::optional<QString>> saveAnswers;
    QStringList openRequests;
    QStringList saveRequests;

private:
    static std::optional<QString> take(QList<std::optional<QString>> &answers) {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
};
