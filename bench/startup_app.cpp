// The editor's main with a probe on the home screen: prints the milliseconds from process start
// to its first painted frame and exits (see first_frame.h).

#include "app/my_app.h"
#include "app/window_preparation.h"
#include "first_frame.h"
#include "platform/qt_window_manager.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    applyLightLook();

    MyApp root;
    root.start();
    new FirstFrameProbe(root.window().findChild<QWidget *>(QStringLiteral("homePage")));

    // As in the editor: prepared from the event loop, shown once every step is done.
    QtWindowManager windowManager(&root.window());
    const WindowOptions options;
    QTimer::singleShot(0, &root.window(), [&] { prepareWindow(windowManager, options); });

    return QApplication::exec();
}
