/*
 * Shows `text` to the user: through the test handler when one is set, otherwise as a beep and a
 * modal box that blocks until Ok.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

void alertAndMessage(const QString& text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    QApplication::beep();
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    // Plain text, so tags in the message show as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void setMessageHandlerForTesting(std::function<void(const QString&)> handler_)
{
    handler() = std::move(handler_);
}

} // namespace platform
