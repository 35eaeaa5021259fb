#ifndef ZEBRANT_TESTS_MESSAGECAPTURE_H
#define ZEBRANT_TESTS_MESSAGECAPTURE_H

// Collects the messages written while it lives, with their category and type,
// so that a test can compare the exact sequence a piece of code logs.

#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ZebrantTest {

struct LoggedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

class MessageCapture
{
public:
    MessageCapture()
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }

    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }

    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    const QList<LoggedMessage> &messages() const { return m_messages; }

    // The texts of the messages of one category and type, in order.
    QStringList texts(const QString &category, QtMsgType type) const
    {
        QStringList result;
        for (const LoggedMessage &message : m_messages) {
            if (message.category == category && message.type == type)
                result.append(message.text);
        }
        return result;
    }

private:
    static MessageCapture *&instance()
    {
        static MessageCapture *current = nullptr;
        return current;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (MessageCapture *capture = instance())
            capture->m_messages.append({type, QString::fromUtf8(context.category), text});
    }

    QtMessageHandler m_previous = nullptr;
    QList<LoggedMessage> m_messages;
};

// Sets logging rules for the lifetime of the object and restores the defaults.
class LoggingRules
{
public:
    explicit LoggingRules(const QString &rules) { QLoggingCategory::setFilterRules(rules); }
    ~LoggingRules() { QLoggingCategory::setFilterRules(QString()); }

    LoggingRules(const LoggingRules &) = delete;
    LoggingRules &operator=(const LoggingRules &) = delete;
};

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_MESSAGECAPTURE_H
