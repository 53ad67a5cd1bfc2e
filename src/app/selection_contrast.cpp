#include "app/selection_contrast.h"

#include "tables/error_color.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

// The palette with readable selected text in every group; the same palette where it has it.
QPalette withReadableSelection(QPalette palette) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        if (contrastRatio(palette.color(group, QPalette::HighlightedText), highlight) >=
            textContrast)
            continue;
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        palette.setColor(
            group, QPalette::HighlightedText,
            contrastRatio(black, highlight) >= contrastRatio(white, highlight) ? black : white);
    }
    return palette;
}

void makeSelectionReadable() {
    const QPalette palette = QApplication::palette();
    const QPalette readable = withReadableSelection(palette);
    // Setting it changes the palette again; the second time there is nothing to change.
    if (readable != palette)
        QApplication::setPalette(readable);
}

class PaletteWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            makeSelectionReadable();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepSelectedTextReadable() {
    makeSelectionReadable();
    // One watch for the application, however often the program starts within it.
    static QPointer<PaletteWatch> watch;
    if (!watch) {
        watch = new PaletteWatch(qApp);
        qApp->installEventFilter(watch);
    }
}
