#pragma once

#include "enum/translate_enum.h"

#include <QByteArray>

#include <exception>

// A failure that a person is to be told about: a file that does not fit, a read or a write that
// went wrong. The home screen catches it and shows the message in the display language.
class UserFacingError : public std::exception {
public:
    explicit UserFacingError(LocalizedText message)
        : _message(std::move(message)), _what(_message.en.toUtf8()) {}

    const LocalizedText &message() const { return _message; }
    const char *what() const noexcept override { return _what.constData(); }

private:
    LocalizedText _message;
    QByteArray _what;
};
