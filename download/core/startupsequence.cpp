// SPDX-License-Identifier: GPL-3.0-or-later

#include "startupsequence.h"

#include "configfile.h"
#include "portmessages.h"
#include "runstop.h"
#include "serialport.h"
#include "startuppolicy.h"

namespace {

// Walks Dravon's start-up from loading the settings to "Waiting...": opening the port through
// StartupPolicy, then the splash, the existing-file question and the separators, each step only
// once the one before went well. Every way out goes through end(), which closes the port before
// the problem is handed back. The RunStop is checked after each step that can wait, so a stop
// raised then ends the start as SystemStopped rather than as a refusal. The settings, writer and
// context are filled first, so context() holds even when the start ends early.
StartProblem problemFor(const StartupPolicy::Check &check)
{
    using Code = StartupPolicy::Code;
    switch (check.code) {
    case Code::BadSettings:
        return {StartProblem::Code::BadSettings, check.detail};
    case Code::BadPortNumber:
        return {StartProblem::Code::BadPortNumber, check.detail};
    case Code::BadSeparator:
        return {StartProblem::Code::BadSeparator, check.detail};
    // Only a failed openPort or prepareFormatter check is passed here, so these three fold into
    // CannotOpen, which keeps the port's error text as its detail.
    case Code::Ready:
    case Code::CannotOpen:
    case Code::AskOverwrite:
        break;
    }
    return {StartProblem::Code::CannotOpen, check.detail};
}

StartProblem stoppedBySystem(const RunStop &stop)
{
    // Used for any raised stop, so when Esc raised it the signal given is 0.
    return {StartProblem::Code::SystemStopped, {}, stop.signal()};
}

} // namespace

StartupSequence::StartupSequence(QStringList configLocations, CycleTiming timing)
    : m_locations(std::move(configLocations)), m_timing(timing)
{}

StartupSequence::~StartupSequence() = default;

std::optional<StartProblem> StartupSequence::end(SerialPort &port, StartProblem problem)
{
    // Ending closes the port, and with it the lock file, before anything is shown of the end.
    port.closePort();
    return problem;
}

StartFacts StartupSequence::facts(const SerialPort &port) const
{
    return {m_context.configuration, m_config.BaudRate, m_config.ComPort,
            port.openError() == SerialPort::OpenError::None ? QString() : PortMessages::openFailure(port)};
}

std::optional<StartProblem> StartupSequence::run(SerialPort &port, StartupView &view, const RunStop &stop)
{
    // The writer and the context are made before any check, so the summary can use them on every
    // end, even a refused port.
    const LoadedConfig loaded = loadConfig(m_locations);
    m_config = loaded.config;
    m_writer = std::make_unique<OutputFileWriter>(m_config);
    m_context = RunContext::describe(loaded, m_locations, m_writer->path());
    // The policy keeps a reference to m_config, which this object outlives it with.
    const StartupPolicy policy(m_config);

    if (const StartupPolicy::Check opened = policy.openPort(port, &stop.flag()); !opened.ok()) {
        // A signal while bluetoothd was asked: the system's stop, not a refusal.
        if (stop.isRaised())
            return end(port, stoppedBySystem(stop));
        const StartProblem problem = problemFor(opened);
        view.reportRefused(problem, facts(port));
        return end(port, problem);
    }

    // The splash shows only when SplashScreen is On; the stop check below runs either way.
    if (m_config.SplashScreen == FlagCode::On)
        view.showSplash(m_timing.SplashMs);
    if (stop.isRaised())
        return end(port, stoppedBySystem(stop));

    // Only AskOverwrite stops here; appending, or overwriting unasked, answers Ready and the start
    // goes on.
    if (policy.existingFile(*m_writer).code == StartupPolicy::Code::AskOverwrite) {
        const bool overwrite = view.confirmOverwrite(m_context.outputPath);
        // A stop while the question was up closed it: its answer is nobody's.
        if (stop.isRaised())
            return end(port, stoppedBySystem(stop));
        if (!overwrite)
            return end(port, {StartProblem::Code::Declined});
    }

    // On failure m_formatter is left empty, so formatter() must not be used then.
    if (const StartupPolicy::Check separators = policy.prepareFormatter(m_formatter); !separators.ok()) {
        const StartProblem problem = problemFor(separators);
        view.reportRefused(problem, facts(port));
        return end(port, problem);
    }

    view.showWaiting();
    // Nothing means the cycle may begin; the port stays open for it.
    return std::nullopt;
}
