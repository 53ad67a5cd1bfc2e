// The editor's main with a probe on the home screen: prints the milliseconds from process start
// to each step of its start and to its first painted frame, and exits (see first_frame.h).

#include "app/label_font.h"
#include "app/my_app.h"
#include "app/window_preparation.h"
#include "first_frame.h"
#include "platform/qt_window_manager.h"
#include "platform/session_bus_warm_up.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    startup_steps::mark("main");
    QApplication application(argc, argv);
    const SessionBusWarmUp sessionBus;
    startup_steps::mark("application");
    applyLightLook();
    startup_steps::mark("look");
    useLabelFont();
    startup_steps::mark("fonts");

    MyApp root;
    root.start();
    startup_steps::mark("window_built");
    new FirstFrameProbe(root.window().findChild<QWidget *>(QStringLiteral("homePage")));

    // As in the editor: prepared from the event loop, shown once every step is done.
    QtWindowManager windowManager(&root.window());
    const WindowOptions options;
    QTimer::singleShot(0, &root.window(), [&] {
        prepareWindow(windowManager, options);
        startup_steps::mark("shown");
    });

    return QApplication::exec();
}
