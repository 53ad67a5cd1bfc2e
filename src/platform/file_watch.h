#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when another program may have changed, replaced, moved or deleted one file. The folder is
// watched beside the file, so that a file replaced by a rename (as editors, git and this program
// write) is followed, and a file that comes back is seen. A burst of events is told once, after a
// short pause, and only where the file's size, time or presence changed since last told.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject *parent = nullptr);

    // Watches this file from now on; an empty path watches nothing.
    void watch(const QString &path);
    const QString &path() const { return _path; }
    // How long a burst of events is waited out.
    void setPause(int milliseconds) { _pause.setInterval(milliseconds); }

Q_SIGNALS:
    void changedOnDisk();

private:
    struct Stat {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        friend bool operator==(const Stat &a, const Stat &b) {
            return a.exists == b.exists && a.size == b.size && a.modified == b.modified;
        }
    };
    static Stat statOf(const QString &path);
    void _onEvent();
    void _settle();

    QFileSystemWatcher _watcher;
    QTimer _pause;
    QString _path;
    Stat _seen;
};
