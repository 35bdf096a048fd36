#include "app/singleinstance.h"

#include "app/frame.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace corvane {

namespace {

constexpr int kTimeoutMs = 2000;
const QByteArray kComeForward = QByteArrayLiteral("come forward\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

}  // namespace

TsingleInstance::TsingleInstance() = default;

TsingleInstance::~TsingleInstance()
{
    if (server != nullptr)
        server->close();  // removes the socket file
}

QString TsingleInstance::serverName()
{
    // The runtime folder belongs to the user alone (created with mode 0700 when Qt has to
    // make one), so no other user can take the name or listen in.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QLatin1String(TcorvaneFrameWindow::kClassName) +
           QLatin1Char('-') + QLatin1String(TcorvaneFrameWindow::kTitle);
}

bool TsingleInstance::askRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kComeForward);
    socket.waitForBytesWritten(kTimeoutMs);
    // The answer only says the request was taken; a copy that is busy still counts.
    socket.waitForReadyRead(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool TsingleInstance::listen(std::function<void()> comeForward)
{
    onRequest = std::move(comeForward);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName();
    failureText.clear();
    if (!server->listen(name)) {
        // A socket left behind by a copy that crashed: nobody answers on it any more.
        if (server->serverError() != QAbstractSocket::AddressInUseError || askRunningCopy())
            return fail(name);
        QLocalServer::removeServer(name);
        if (!server->listen(name))
            return fail(name);
    }
    connect(server, &QLocalServer::newConnection, this, &TsingleInstance::answerNextCopy);
    return true;
}

bool TsingleInstance::fail(const QString& name)
{
    failureText = QStringLiteral("cannot listen on '") + name + QStringLiteral("': ") +
                  server->errorString();
    return false;
}

void TsingleInstance::answerNextCopy()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == kComeForward && onRequest)
                onRequest();
            socket->write(kDone);
            socket->flush();
        });
    }
}

}  // namespace corvane
