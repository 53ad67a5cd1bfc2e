#pragma once

#include "i18n/translate_enum.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A failure that a person is to be told about: a file that does not fit, a read or a write that
// went wrong. The home screen catches it and shows the message in the display language.
class UserFacingError : public std::exception {
public:
    // A finding in a file can name its row and cell, counted from 1; 0 names none. Its kind is
    // the stable id of the rule it breaks ("too-few-rows"), for output read by programs; other
    // failures have none.
    explicit UserFacingError(LocalizedText message, int row = 0, int cell = 0, QString kind = {})
        : _message(std::move(message)), _what(_message.en.toUtf8()), _row(row), _cell(cell),
          _kind(std::move(kind)) {}

    const LocalizedText &message() const { return _message; }
    int row() const { return _row; }
    int cell() const { return _cell; }
    QString kind() const { return _kind; }
    const char *what() const noexcept override { return _what.constData(); }

private:
    LocalizedText _message;
    QByteArray _what;
    int _row;
    int _cell;
    QString _kind;
};
