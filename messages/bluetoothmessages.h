// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Why a Bluetooth port could not be opened, in the operator's words: what stands in the way and what to do about
// it. Shown under the programs' fixed connection error texts.
namespace BluetoothMessages {

// "Wand 7 (00:11:22:33:44:55)", or the address alone while bluetoothd has no name for it.
inline QString scanner(const QString &name, const QString &address)
{
    if (name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0)
        return address;
    return QStringLiteral("%1 (%2)").arg(name, address);
}
template <typename Facts> QString scanner(const Facts &facts)
{
    return scanner(facts.name, facts.address);
}

// Why a Bluetooth scanner cannot be reached, as clauses: the programs, when a port does not open, and
// zorvalinex-check, when it judges a port beforehand, give the same reasons in the same words.
inline const QString WhyNotRunning = QStringLiteral("bluetoothd is not running");
inline const QString WhyNoAdapter = QStringLiteral("this computer has no Bluetooth adapter");
inline const QString WhyAdapterOff = QStringLiteral("the Bluetooth adapter is off");
inline QString whyNotPaired(const QString &address)
{
    return QStringLiteral("%1 is not paired with this computer").arg(address);
}

// The start of the fix for a scanner that is not paired; the caller says what to do next.
inline const QString PairInSettings =
    QStringLiteral("Pair it in the desktop's Bluetooth settings (or with bluetoothctl)");

// The fix for a scanner without the SPP service. barcode: the setting barcode's name, where the reader has the charts
// at hand; empty where the scanner's manual names it.
inline QString sppModeFix(const QString &barcode)
{
    return QStringLiteral("Put it in SPP mode with its %1setting barcode; if it is in SPP mode already, remove it and "
                          "pair it again, so that its services are read anew.")
        .arg(barcode.isEmpty() ? QString() : barcode + QLatin1Char(' '));
}

// Error is SerialPort::OpenError and Facts its BluetoothFacts; templates, so that this header needs nothing but
// Qt Core.
template <typename Error, typename Facts> QString openFailure(Error error, const Facts &facts)
{
    using E = Error;
    const QString who = scanner(facts);
    switch (error) {
    case E::BluetoothNotRunning:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but %3. Start the Bluetooth service (sudo systemctl "
                              "start bluetooth), or bind the scanner with rfcomm bind and use that port.")
            .arg(facts.portNumber)
            .arg(who, WhyNotRunning);
    case E::BluetoothNotAnswering:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but bluetoothd does not answer: it may be stuck. "
                              "Wait a moment and try again; if it stays so, restart the Bluetooth service (sudo "
                              "systemctl restart bluetooth).")
            .arg(facts.portNumber)
            .arg(who);
    case E::NoAdapter:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but %3. Plug one in, then try again.")
            .arg(facts.portNumber)
            .arg(who, WhyNoAdapter);
    case E::AdapterOff:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but %3. Turn Bluetooth on in the desktop's settings "
                              "(or: bluetoothctl power on), then try again.")
            .arg(facts.portNumber)
            .arg(who, WhyAdapterOff);
    case E::NotPaired:
        // The address first: it is what the operator compares with the desktop's Bluetooth settings.
        return QStringLiteral("The Bluetooth scanner %1%2. %3, then try again.")
            .arg(whyNotPaired(facts.address),
                 facts.name.isEmpty() || facts.name == facts.address
                     ? QString()
                     : QStringLiteral(" (bluetoothd knows it as \"%1\")").arg(facts.name),
                 PairInSettings);
    case E::NoSppService:
        return QStringLiteral("The Bluetooth scanner %1 offers no SPP service. %2").arg(who, sppModeFix({}));
    case E::OutOfReach:
        return QStringLiteral("The Bluetooth scanner %1 is out of reach or turned off. Turn it on, bring it closer, "
                              "then try again.")
            .arg(who);
    case E::ConnectionBusy:
        return QStringLiteral("The Bluetooth scanner %1 is busy with another Bluetooth connection (the desktop may be "
                              "connecting to it right now). Wait a moment, or turn the scanner off and on again, then "
                              "try again.")
            .arg(who);
    case E::ProfileTaken:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but another program holds the Bluetooth serial "
                              "profile, which bluetoothd gives to one program at a time on the whole computer: "
                              "perhaps this suite in another login on this computer, or in a job started without "
                              "the desktop (cron, ssh), or another serial tool. End that download or close that "
                              "program, then try again.")
            .arg(facts.portNumber)
            .arg(who);
    case E::AttemptFailed:
        return QStringLiteral("The connection to the Bluetooth scanner %1 was given up on this computer's side (the "
                              "adapter was reset or switched off meanwhile). Check that Bluetooth is on, then try "
                              "again.")
            .arg(who);
    case E::BluetoothStarting:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but bluetoothd has only just started and does not "
                              "list the adapter or the scanner yet. Wait a moment, then try again.")
            .arg(facts.portNumber)
            .arg(who);
    case E::UnknownLink:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, and connecting to it failed for a reason bluetoothd "
                              "does not name (%3: %4). Most often the scanner forgot its pairing: remove the "
                              "scanner in the desktop's Bluetooth settings, pair it again, then try again.")
            .arg(facts.portNumber)
            .arg(who, facts.bluezError, facts.bluezMessage);
    case E::ScannerTaken:
        // One scanner, one COM number: two numbers for it would knock each other's links off.
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but that scanner is COM%3 already, held by %4. A "
                              "scanner has one COM number: use COM%3 there too, or end %4 first.")
            .arg(facts.portNumber)
            .arg(who)
            .arg(facts.holderPort)
            .arg(facts.holderProgram.isEmpty()
                     ? QStringLiteral("process %1").arg(facts.holderPid)
                     : QStringLiteral("%1 (process %2)").arg(facts.holderProgram).arg(facts.holderPid));
    case E::KeyMissing:
        return QStringLiteral("COM%1 is the Bluetooth scanner %2, but the scanner has forgotten its pairing with this "
                              "computer (%3: %4). Remove the scanner in the desktop's Bluetooth settings, pair it "
                              "again, then try again.")
            .arg(facts.portNumber)
            .arg(who, facts.bluezError, facts.bluezMessage);
    case E::Stopped:
        return QStringLiteral("The connection to the Bluetooth scanner %1 was cancelled.").arg(who);
    case E::BluetoothFailed:
    case E::None:
    case E::BadSettings:
    case E::BadPortNumber:
    case E::NoDevice:
    case E::Busy:
    case E::NoPermission:
    case E::DeviceError:
        break;
    }
    const QString answer =
        facts.bluezError.isEmpty()
            ? QString()
            : QStringLiteral(" bluetoothd answered %1 (%2).").arg(facts.bluezError, facts.bluezMessage);
    return QStringLiteral("COM%1 is the Bluetooth scanner %2, and connecting to it failed.%3")
        .arg(facts.portNumber)
        .arg(who, answer);
}

} // namespace BluetoothMessages
