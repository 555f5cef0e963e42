#pragma once

#include <QByteArray>
#include <QObject>

class ListView;
class SerialPort;
class StopFlag;

// The live data window's receive loop: every line the scanner sends unasked goes to the list, in order, ended by
// CR LF. It runs on the port's readyRead, so a quiet scanner costs nothing, and a burst is shown in pieces as
// large as what waits, not byte by byte.
class LiveReceiver : public QObject
{
    Q_OBJECT
public:
    enum class End { Stopped, LinkLost };

    LiveReceiver(SerialPort &port, const StopFlag &stopReceive, ListView &list, QObject *parent = nullptr);

    // Takes what already waits, then everything that comes, until StopReceive or a lost link.
    void start();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void ended(LiveReceiver::End end);

private:
    void takeWaiting();
    void onLinkFailed();
    void finish(End end);

    SerialPort &m_port;
    const StopFlag &m_stop;
    ListView &m_list;
    bool m_running = false;
    // Received since the last CR.
    QByteArray m_current;
};
