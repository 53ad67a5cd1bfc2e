#pragma once

#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_files.h"
#include "workbook/csv_vm.h"

#include <QTemporaryDir>

// A bare workbook with a fake dialog and real files in a temporary folder.
struct LoadedWorkbook {
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm vm{dialogs, files};
    QTemporaryDir dir;

    void load(const QByteArray &bytes, const QString &name = QStringLiteral("in.csv")) {
        vm.importFrom(writeTempFile(dir, name, bytes));
    }
    QString exportHere(const QString &name = QStringLiteral("out.csv")) {
        QString path = dir.filePath(name);
        vm.exportTo(path);
        return path;
    }
};
