/*
 * Turns bursts of file and folder events into one signal for a real change. Each event restarts a
 * single-shot timer; once that runs out, the file's state is compared with the one last seen, and
 * a difference is told.
 */
#include "platform/file_watch.h"

#include <QFileInfo>

FileWatch::FileWatch(QObject *parent) : QObject(parent) {
    _pause.setSingleShot(true);
    _pause.setInterval(250);
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::_onEvent);
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::_onEvent);
    connect(&_pause, &QTimer::timeout, this, &FileWatch::_settle);
}

FileWatch::Stat FileWatch::statOf(const QString &path) {
    const QFileInfo info(path);
    Stat stat;
    stat.exists = info.exists();
    if (stat.exists) {
        stat.size = info.size();
        stat.modified = info.lastModified();
    }
    return stat;
}

void FileWatch::watch(const QString &path) {
    if (!_watcher.files().isEmpty())
        _watcher.removePaths(_watcher.files());
    if (!_watcher.directories().isEmpty())
        _watcher.removePaths(_watcher.directories());
    // A pause still running belongs to the old path and must not settle for the new one.
    _pause.stop();
    _path = path;
    _seen = statOf(path);
    if (path.isEmpty())
        return;
    _watcher.addPath(QFileInfo(path).absolutePath());
    if (_seen.exists)
        _watcher.addPath(path);
}

void FileWatch::_onEvent() {
    _pause.start();
}

void FileWatch::_settle() {
    const Stat now = statOf(_path);
    // A file replaced by a rename is a new file: the watch on the old one went with it.
    if (now.exists && !_watcher.files().contains(_path))
        _watcher.addPath(_path);
    if (now == _seen)
        return;
    // Stored before the signal, so that a slot calling watch() keeps the state it sets.
    _seen = now;
    Q_EMIT changedOnDisk();
}
