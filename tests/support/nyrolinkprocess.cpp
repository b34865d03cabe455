#include "nyrolinkprocess.h"

#include "testenv.h"

#include "platform/registrystore.h"

#include <QHostAddress>
#include <QTest>

namespace halvtest {

NyrolinkProcess::NyrolinkProcess(const QStringList& extraArgs)
    : level1(freePort()), level2(freePort()), lookup(freePort()), admin(freePort())
{
    const QString key = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
    const std::pair<const char*, quint16> ports[] = {
        {"Level1Port", level1}, {"Level2Port", level2}, {"LookupPort", lookup}, {"AdminPort", admin}};
    for (const auto& [name, port] : ports)
        halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, key, QString::fromLatin1(name),
                                         QString::number(port));
    process.start(binPath(QStringLiteral("nyrolink")),
                  QStringList{"--level1-port", QString::number(level1), "--level2-port", QString::number(level2),
                              "--lookup-port", QString::number(lookup), "--admin-port", QString::number(admin)}
                      + extraArgs);
}

NyrolinkProcess::~NyrolinkProcess()
{
    process.kill();
    process.waitForFinished(5000);
}

bool NyrolinkProcess::waitListening(int limitMs)
{
    QByteArray out;
    (void)QTest::qWaitFor([&] {
        out += process.readAllStandardOutput();
        return out.contains("listening") || process.state() == QProcess::NotRunning;
    }, limitMs);
    return out.contains("listening");
}

bool NyrolinkProcess::step(int seconds)
{
    if (stepper_.state() != QAbstractSocket::ConnectedState) {
        stepper_.connectToHost(QHostAddress::LocalHost, level1);
        if (!stepper_.waitForConnected(5000))
            return false;
    }
    stepper_.write(QByteArray("X,STEP,") + QByteArray::number(seconds) + "\r\n");
    return stepper_.flush() || stepper_.bytesToWrite() == 0;
}

bool NyrolinkProcess::releaseHistory()
{
    if (releaser_.state() != QAbstractSocket::ConnectedState) {
        releaser_.connectToHost(QHostAddress::LocalHost, lookup);
        if (!releaser_.waitForConnected(5000))
            return false;
    }
    releaser_.write("X,RELEASE\r\n");
    return releaser_.flush() || releaser_.bytesToWrite() == 0;
}

} // namespace halvtest
