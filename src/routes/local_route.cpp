#include "routes/local_route.h"

#include "i18n/translate_enum.h"
#include "page/home_page.h"
#include "vm/app_scope.h"
#include "vm/tea_name_vm.h"
#include "vm/translate_vm.h"
#include "workbook/csv_vm.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>

Router::Router() {
    _routes.append({QStringLiteral("/home"), [](AppScope &scope, QWidget *parent) {
                        // The first visit makes the view-models, in this order.
                        auto &workbook = scope.get<CsvVm>();
                        auto &translate = scope.get<TranslateVm>();
                        auto &teaNames = scope.get<TeaNameVm>();
                        return new HomePage(workbook, translate, teaNames, parent);
                    }});
}

QString Router::firstLocation(const QString &defaultRoute) {
    QUrl uri(defaultRoute);
    if (uri.path().isEmpty())
        uri.setPath(QStringLiteral("/"));
    const QString location = uri.toString();
    return location == QStringLiteral("/") ? QStringLiteral("/home") : location;
}

QWidget *Router::buildPage(const QString &location, AppScope &scope, QWidget *parent) const {
    for (const auto &[path, build] : _routes) {
        if (path == location)
            return build(scope, parent);
    }
    auto *noPage =
        new QLabel(TranslateExtension::noPage().in(scope.get<TranslateVm>().language()), parent);
    noPage->setAlignment(Qt::AlignCenter);
    noPage->setAutoFillBackground(true);
    return noPage;
}

Router &LocalRoute::router() {
    static Router router;
    return router;
}

namespace {

QEasingCurve fadeCurve() {
    // Ease-in-out circular: a cubic Bezier through (0.785, 0.135) and (0.15, 0.86).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.785, 0.135), QPointF(0.15, 0.86), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

RouterView::RouterView(PageSource pages, QWidget *parent)
    : QWidget(parent), _pages(std::move(pages)) {
    setObjectName(QStringLiteral("routerView"));
    // The frame keeps the toolkit's light background of its own, whatever the window's
    // transparent fill passes down to its children.
    QPalette light = palette();
    light.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(light);
    setAutoFillBackground(true);
}

void RouterView::go(const QString &location) {
    // The window opens on its first page as it is; a transition is one page coming in over
    // another, so only a page that replaces one fades in.
    const bool replacing = _page != nullptr;
    delete _page;
    _page = _pages(location, this);
    _page->setGeometry(rect());
    if (replacing)
        fadeIn(_page);
    _page->show();
}

void RouterView::fadeIn(QWidget *page) {
    auto *opacity = new QGraphicsOpacityEffect(page);
    opacity->setOpacity(0.0);
    page->setGraphicsEffect(opacity);
    auto *fade = new QPropertyAnimation(opacity, "opacity", page);
    fade->setDuration(fadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(fadeCurve());
    // The effect costs a render pass on every paint; it goes once the page is fully shown.
    connect(
        fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); },
        Qt::QueuedConnection);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void RouterView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_page)
        _page->setGeometry(rect());
}
