#pragma once

// The scene engine's errors: plain exceptions with a message for the operator. Scene readers
// raise them; the world and the vehicle readers catch them and show the message.

#include <QString>

#include <stdexcept>

class EModelError : public std::runtime_error
{
public:
    explicit EModelError(const QString& Message) : std::runtime_error(Message.toStdString()), message(Message) {}
    const QString& Message() const { return message; }

private:
    QString message;
};

class EReadModelError : public EModelError
{
    using EModelError::EModelError;
};

class EPropertyReadError : public EModelError
{
    using EModelError::EModelError;
};

class ERayPickError : public EModelError
{
    using EModelError::EModelError;
};
