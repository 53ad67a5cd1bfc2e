// The least a Qt Widgets program does to show a window of the editor's size with one Chinese
// label in the editor's label font: the import button's text, laid out and drawn. What it takes
// over the bare window is what drawing Chinese text at all costs a Qt window here, before any
// of the editor's own work (see first_frame.h).

#include "app/label_font.h"
#include "first_frame.h"
#include "i18n/translate_enum.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char *argv[]) {
    startup_steps::mark("main");
    QApplication application(argc, argv);
    startup_steps::mark("application");
    useLabelFont();
    startup_steps::mark("fonts");
    QWidget window;
    window.resize(1024, 600);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(TranslateExtension(TranslateEnum::zh).import(), &window));
    new FirstFrameProbe(&window);
    startup_steps::mark("window_built");
    window.show();
    startup_steps::mark("shown");
    return QApplication::exec();
}
