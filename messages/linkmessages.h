// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The serial library's own short words for what went wrong on a port or a link: the detail under the programs'
// connection and lost-link texts ("System error: ..."), in the manner of the system's error texts.
namespace LinkMessages {

inline QString unusableSettings(const QString &settings)
{
    return QStringLiteral("unusable port settings \"%1\"").arg(settings);
}
inline const QString NoPortNumber = QStringLiteral("no port number");
inline const QString NotASerialLine = QStringLiteral("not a serial line");

// holder: the process named in the port's lock file, 0 when none is known; program: its name, empty when unknown.
inline QString heldByLockFile(qint64 holder, const QString &program, const QString &lockFile)
{
    if (holder > 0 && !program.isEmpty())
        return QStringLiteral("in use by %1 (process %2, lock file %3)")
            .arg(program, QString::number(holder), lockFile);
    const QString who = holder > 0 ? QStringLiteral("process %1").arg(holder)
                                   : QStringLiteral("a program whose lock file names no process");
    return QStringLiteral("in use by another program (%1, lock file %2)").arg(who, lockFile);
}
inline QString heldByComLock(const QString &lockFile)
{
    return QStringLiteral("in use by another program (lock file %1)").arg(lockFile);
}
inline QString heldByService(qint64 holder)
{
    return QStringLiteral("in use by another program (process %1, through the port service)").arg(holder);
}
inline QString scannerHeldAs(int port, qint64 holder)
{
    return QStringLiteral("the scanner is COM%1 already, held by process %2").arg(port).arg(holder);
}
inline QString portOutOfRange(uint port)
{
    return QStringLiteral("COM%1 does not exist: COM numbers run from 1 to 255").arg(port);
}
inline const QString PortServiceEnding = QStringLiteral("the port service was ending; try again");
inline const QString CallerGone = QStringLiteral("the caller left the bus, or the bus does not name its process");
inline const QString HeldExclusively = QStringLiteral("in use by another program (exclusive mode)");
inline const QString HeldByFlock = QStringLiteral("in use by another program (flock)");

inline const QString ClosedByOtherSide = QStringLiteral("the link was closed by the other side");
inline QString linkFailed(const QString &systemError)
{
    return QStringLiteral("the link failed: ") + systemError;
}
inline QString sendingFailed(const QString &systemError)
{
    return QStringLiteral("sending failed: ") + systemError;
}

// Bluetooth: why a link could not be made, in plain words for the summary line and the log; bluetoothd's own
// answer follows them as a detail.
inline const QString BluetoothdNotRunning = QStringLiteral("bluetoothd is not running");
inline const QString BluetoothdNotAnswering = QStringLiteral("bluetoothd does not answer");
inline const QString NoBluetoothAdapter = QStringLiteral("no Bluetooth adapter");
inline const QString AdapterOff = QStringLiteral("the Bluetooth adapter is off");
inline const QString ScannerNotPaired = QStringLiteral("the scanner is not paired");
inline const QString NoSppService = QStringLiteral("the scanner offers no SPP service");
inline const QString OutOfReach = QStringLiteral("the scanner is out of reach or turned off");
inline const QString ScannerBusy = QStringLiteral("the scanner is busy with another Bluetooth connection");
inline const QString AttemptGivenUp = QStringLiteral("the attempt was given up on this computer's side");
inline const QString BluetoothdStarting = QStringLiteral("bluetoothd has only just started");
// bluetoothd gives the profile to one registration on the whole computer: who holds it cannot be asked. It may be
// another login's or a job's port service, one of our programs running without the service, or another tool.
inline const QString ProfileTakenElsewhere =
    QStringLiteral("another program holds the Bluetooth serial profile (perhaps this suite in another login, or in a "
                   "job started without the desktop)");
inline const QString ScannerGone = QStringLiteral("the scanner or its adapter went away");
// BlueZ's catch-all: the hint is a guess, said as one.
inline const QString UnknownLinkFailure = QStringLiteral(
    "bluetoothd names no reason; often the scanner forgot its pairing: remove the scanner and pair it again");
inline const QString PairingKeyMissing =
    QStringLiteral("the scanner has forgotten its pairing with this computer: remove the scanner and pair it again");
inline QString withBluezAnswer(const QString &reason, const QString &errorName, const QString &errorMessage)
{
    if (errorName.isEmpty())
        return reason;
    return QStringLiteral("%1 (bluetoothd: %2: %3)").arg(reason, errorName, errorMessage);
}

// Bluetooth: what bluetoothd's answers showed.
inline const QString BluetoothdEndedLink = QStringLiteral("bluetoothd ended the link");
inline const QString BluetoothdLeftBus = QStringLiteral("bluetoothd left the bus");
inline QString noSystemBus(const QString &busError)
{
    return QStringLiteral("no system bus: %1").arg(busError);
}
inline QString cannotExport(const QString &objectPath)
{
    return QStringLiteral("cannot export %1").arg(objectPath);
}
inline const QString NoObjectList = QStringLiteral("GetManagedObjects gave no answer");
inline const QString NoAdapter = QStringLiteral("no adapter");
inline const QString NoAdapterPowered = QStringLiteral("no adapter is powered");
inline QString adapterNotPowered(const QString &adapter)
{
    return QStringLiteral("the adapter %1 is not powered").arg(adapter);
}
inline const QString DeviceUnknown = QStringLiteral("bluetoothd does not know the device");
inline const QString DeviceNotPaired = QStringLiteral("the device is not paired");
inline const QString NoPortService = QStringLiteral("the port service could not be started");
inline const QString PortNotClaimed = QStringLiteral("the port is not claimed");
inline const QString NoLinkHandedOver = QStringLiteral("bluetoothd connected the scanner but handed over no link");

inline QString cannotCreate(const QString &path)
{
    return QStringLiteral("cannot create %1").arg(path);
}
inline QString cannotCreateFolder(const QString &folder)
{
    return QStringLiteral("cannot create the folder %1").arg(folder);
}

// Why a settings file such as ports.conf was passed over.
inline const QString NotARegularFile = QStringLiteral("not a regular file");
inline QString fileTooLarge(qint64 limitKiB)
{
    return QStringLiteral("larger than %1 KiB").arg(limitKiB);
}

// Said once per run, on standard error.
inline QString noRuntimeFolder(const QString &fallback)
{
    return QStringLiteral("XDG_RUNTIME_DIR is not set: the COM numbers are claimed in %1 instead").arg(fallback);
}
inline QString unsafeRuntimeFolder(const QString &folder)
{
    return QStringLiteral("%1 is not a private folder of this user's (another user's, a link, or open to others)")
        .arg(folder);
}

} // namespace LinkMessages
