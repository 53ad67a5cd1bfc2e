// The least a Qt Widgets program does to show a window of the editor's size: the yardstick for
// the editor's start (see first_frame.h).

#include "first_frame.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    startup_steps::mark("main");
    QApplication application(argc, argv);
    startup_steps::mark("application");
    QWidget window;
    window.resize(1024, 600);
    new FirstFrameProbe(&window);
    startup_steps::mark("window_built");
    window.show();
    startup_steps::mark("shown");
    return QApplication::exec();
}
