// Imports a settings file and exports it to a target path, saying "writing" just before the
// export so that a test can kill it while the file is being replaced. With "once", it writes the
// target once and ends: a second editor changing the file under the first.
#include "platform/text_file.h"
#include "support/fake_file_dialogs.h"
#include "workbook/csv_vm.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    FakeFileDialogs dialogs;
    LocalTextFiles files;
    CsvVm workbook(dialogs, files);
    workbook.importFrom(QString::fromLocal8Bit(argv[1]));
    workbook.markModified(0, QStringLiteral("teaSpecies"), QStringLiteral("new"));
    std::puts("writing");
    std::fflush(stdout);
    // Export over and over, so that a kill at any moment is likely to land inside a write.
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (argc == 4) {
        workbook.exportTo(target);
        return 0;
    }
    for (;;)
        workbook.exportTo(target);
}
