// Imports a settings file and exports it to a target path, saying "writing" just before the
// export so that a test can kill it while the file is being replaced.
#include "platform/file_dialogs.h"
#include "platform/text_file.h"
#include "vm/csv_vm.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class FixedDialogs : public FileDialogs {
public:
    FixedDialogs(QString source, QString target)
        : _source(std::move(source)), _target(std::move(target)) {}
    std::optional<QString> openFile(const QString &) override { return _source; }
    std::optional<QString> saveFile(const QString &) override { return _target; }

private:
    QString _source;
    QString _target;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    FixedDialogs dialogs(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    LocalTextFiles files;
    CsvVm workbook(dialogs, files);
    workbook.importCsv();
    workbook.markModified(0, QStringLiteral("teaSpecies"), QStringLiteral("new"));
    std::puts("writing");
    std::fflush(stdout);
    // Export over and over, so that a kill at any moment is likely to land inside a write.
    for (;;)
        workbook.exportToCsv();
}
