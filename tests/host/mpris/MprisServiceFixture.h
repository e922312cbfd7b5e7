/*
 * Runs an MprisService over a fake transport on a private session bus and lets tests call it as a
 * D-Bus client would. The service is built and destroyed on the server thread through server.run,
 * while requests leave from the test's thread on a second connection, so a blocking call waits on
 * one thread as the other answers. The helpers all end in call, and those for properties go
 * through the standard Properties interface.
 */
#pragma once

#include "BusThread.h"
#include "FakeMediaTransport.h"
#include "MprisService.h"
#include "PrivateSessionBus.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <memory>

namespace zrv::test {

// The service on a thread of its own, as in vishost, and a caller on the test's thread.
class MprisServiceFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
        // The check after this reads service at once, so it counts on run having finished the
        // lambda.
        server.run([this] {
            service =
                std::make_unique<MprisService>(transport, bus.connect(QStringLiteral("server")),
                                               [this](const std::string& sentence) {
                                                   reports.append(QString::fromStdString(sentence));
                                               });
        });
        ASSERT_TRUE(service->registered()) << reports.join(QLatin1Char(' ')).toStdString();
    }
    void TearDown() override {
        // Destroyed on the thread that built it, and while the transport and reports it uses still
        // exist.
        server.run([this] { service.reset(); });
    }

    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        auto request = QDBusMessage::createMethodCall(MprisService::kServiceName,
                                                      QStringLiteral("/org/mpris/MediaPlayer2"),
                                                      interface, method);
        request.setArguments(arguments);
        // A timeout or refusal comes back as an error message, not as an exception.
        return caller.call(request, QDBus::Block, 5000);
    }
    QDBusMessage callPlayer(const QString& method, const QVariantList& arguments = {}) {
        return call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method, arguments);
    }
    QVariant property(const QString& interface, const QString& name) {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // ASSERT macros need a void function, so this records the failure and returns an
            // invalid QVariant.
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return {};
        }
        return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }
    QVariant playerProperty(const QString& name) {
        return property(QStringLiteral("org.mpris.MediaPlayer2.Player"), name);
    }
    QDBusMessage setPlayerProperty(const QString& name, const QVariant& value) {
        // Set expects a variant as its third argument; without the QDBusVariant the value would
        // travel under its own type.
        return call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                    {QStringLiteral("org.mpris.MediaPlayer2.Player"), name,
                     QVariant::fromValue(QDBusVariant(value))});
    }

    PrivateSessionBus bus;
    FakeMediaTransport transport;
    BusThread server;
    std::unique_ptr<MprisService> service;
    QStringList reports;
    // Initialised in declaration order, so it must stay below bus.
    QDBusConnection caller = bus.connect(QStringLiteral("caller"));
};

} // namespace zrv::test
