#pragma once

// The single-instance rule. A running Corvane listens on a local socket private to the
// user, named after the frame's class and title ("TcorvaneFrameWindow-Corvane" in the
// user's runtime folder). A copy started later finds it there, asks it to come forward
// and ends.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace corvane {

class TsingleInstance : public QObject {
    Q_OBJECT
public:
    TsingleInstance();
    ~TsingleInstance() override;

    // The socket's full path.
    static QString serverName();

    // True when another copy runs; it has been asked to come forward.
    bool askRunningCopy();

    // Starts answering later copies: each request calls comeForward. False when the
    // socket cannot be set up (the program then runs without the rule); failure() says why.
    bool listen(std::function<void()> comeForward);
    // Why the last listen failed, naming the socket; empty after a listen that worked.
    const QString& failure() const { return failureText; }

private:
    void answerNextCopy();

    bool fail(const QString& name);

    QLocalServer* server = nullptr;
    std::function<void()> onRequest;
    QString failureText;
};

}  // namespace corvane
