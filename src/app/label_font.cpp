#include "app/label_font.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

QString traditionalChineseFamily() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("PingFang TC");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Microsoft JhengHei UI");
#else
    // fonts-noto-cjk, which the Debian package depends on.
    return QStringLiteral("Noto Sans CJK TC");
#endif
}

} // namespace

QFont labelFont(const QFont &systemFont) {
    QFont font = systemFont;
    QStringList families{traditionalChineseFamily()};
    const QStringList systemFamilies = systemFont.families();
    for (const QString &family :
         systemFamilies.isEmpty() ? QStringList{systemFont.family()} : systemFamilies) {
        if (!families.contains(family))
            families << family;
    }
    font.setFamilies(families);
    return font;
}

void useLabelFont() {
    const QFont font = labelFont(QApplication::font());
    QApplication::setFont(font);
    // Opens the font file now, as a step of its own, rather than in the middle of the first
    // layout; that layout needs it anyway.
    QFontMetrics(font).height();
}
