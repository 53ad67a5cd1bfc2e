#include "app/label_font.h"
#include "app/my_app.h"
#include "app/window_preparation.h"
#include "cli/command_line.h"
#include "platform/qt_window_manager.h"
#include "platform/session_bus_warm_up.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QTimer>

#include <cstdio>

namespace {

// Files the system asks the running program to open, as the macOS Finder does for a document.
class FileOpenRequests : public QObject {
public:
    explicit FileOpenRequests(MyApp &root) : _root(root) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FileOpen) {
            _root.openFile(static_cast<QFileOpenEvent *>(event)->file());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MyApp &_root;
};

} // namespace

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The commands for scripts need no display.
    if (isCommandLineCommand(arguments)) {
        QCoreApplication application(argc, argv);
        return runCommandLine(arguments, stdout, stderr);
    }

    // Qt takes its own options (-style, -platform, -reverse ...) out of argv.
    QApplication application(argc, argv);
    const QStringList editorArguments = QCoreApplication::arguments().mid(1);
    if (const auto refused = refuseEditorArguments(editorArguments, stderr))
        return *refused;
    const SessionBusWarmUp sessionBus;
    applyLightLook();
    if (const auto style = styleOption(arguments))
        QApplication::setStyle(*style);
    useLabelFont();

    MyApp root;
    root.start();
    if (!editorArguments.isEmpty())
        root.importAtStart(editorArguments.first());
    FileOpenRequests fileOpenRequests(root);
    application.installEventFilter(&fileOpenRequests);

    // The window is prepared from the event loop and shown only once every step is done.
    QtWindowManager windowManager(&root.window());
    const WindowOptions options;
    QTimer::singleShot(0, &root.window(), [&] { prepareWindow(windowManager, options); });

    return QApplication::exec();
}
