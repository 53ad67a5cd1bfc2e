#include "app/my_app.h"
#include "cli/command_line.h"
#include "platform/qt_window_manager.h"
#include "platform/window_preparation.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The commands for scripts need no display.
    if (isCommandLineCommand(arguments)) {
        QCoreApplication application(argc, argv);
        return runCommandLine(arguments, stdout, stderr);
    }

    QApplication application(argc, argv);
    applyLightLook();

    MyApp root;
    root.start();
    if (!arguments.isEmpty())
        root.importAtStart(arguments.first());

    // The window is prepared from the event loop and shown only once every step is done.
    QtWindowManager windowManager(&root.window());
    const WindowOptions options;
    QTimer::singleShot(0, &root.window(), [&] { prepareWindow(windowManager, options); });

    return application.exec();
}
