// The least a Qt Widgets program does to show a window of the editor's size: the yardstick for
// the editor's start (see first_frame.h).

#include "first_frame.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1024, 600);
    new FirstFrameProbe(&window);
    window.show();
    return QApplication::exec();
}
