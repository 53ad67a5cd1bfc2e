#include "app/my_app.h"
#include "platform/qt_window_manager.h"
#include "platform/window_preparation.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    applyLightLook();

    MyApp root;
    root.start();

    // The window is prepared from the event loop and shown only once every step is done.
    QtWindowManager windowManager(&root.window());
    const WindowOptions options;
    QTimer::singleShot(0, &root.window(), [&] { prepareWindow(windowManager, options); });

    return application.exec();
}
