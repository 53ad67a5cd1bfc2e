#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class AppScope;

// The program's router: one route, "/home", to the home screen. A route hands its page the
// view-models it works with, taken from the application's scope.
class Router {
public:
    using PageBuilder = std::function<QWidget *(AppScope &, QWidget *parent)>;

    Router();

    // The first location for the platform's default route: "/" and the empty path open
    // "/home"; any other text is taken as it is.
    static QString firstLocation(const QString &defaultRoute);

    // The page of the location, or a plain "no page" text where no route matches.
    QWidget *buildPage(const QString &location, AppScope &scope, QWidget *parent) const;

private:
    QList<QPair<QString, PageBuilder>> _routes;
};

class LocalRoute {
public:
    // Made on first use and held for the whole run.
    static Router &router();
};

// The application frame: shows the page of a location, fading it in over the page it replaces.
// It paints the light background itself, so the window behind it never shows.
class RouterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 300;

    // Builds the page of a location as a child of the frame.
    using PageSource = std::function<QWidget *(const QString &location, QWidget *parent)>;

    explicit RouterView(PageSource pages, QWidget *parent = nullptr);

    void go(const QString &location);
    QWidget *page() const { return _page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fadeIn(QWidget *page);

    PageSource _pages;
    QWidget *_page = nullptr;
};
