#pragma once

#include <QString>

#include <exception>

// The one exception class of the program: a failure that stops an operation, with its message.
class ECRVError : public std::exception
{
public:
    explicit ECRVError(QString Message) : m_Message(std::move(Message)), m_Utf8(m_Message.toUtf8()) {}
    const QString& Message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Utf8.constData(); }

private:
    QString m_Message;
    QByteArray m_Utf8;
};
