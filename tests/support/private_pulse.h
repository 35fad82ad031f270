#pragma once

// A PulseAudio server of the test's own, with a null sink, for tests that play real sound.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "playback/pulse/pulse_pcm_output.h"
#include "support/wait.h"

/// A PulseAudio server of our own, on a socket in a private folder: with a null sink, or
/// with a pipe sink that writes what is heard (44.1 kHz, 16-bit stereo) to sinkFile().
class PrivatePulse {
public:
    enum class Sink { Null, Pipe };

    explicit PrivatePulse(Sink sink = Sink::Null)
    {
        char pattern[] = "/tmp/korvel-pulse.XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_dir = pattern;
        chmod(m_dir.c_str(), 0700);
        FILE *config = std::fopen((m_dir + "/test.pa").c_str(), "w");
        if (!config)
            return;
        if (sink == Sink::Pipe)
            std::fprintf(config,
                         "load-module module-pipe-sink file=%s sink_name=test format=s16le "
                         "rate=44100 channels=2 use_system_clock_for_timing=yes\n",
                         sinkFile().c_str());
        else
            std::fprintf(config, "load-module module-null-sink sink_name=test\n");
        std::fprintf(config,
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=%s/native\n"
                     "set-default-sink test\n",
                     m_dir.c_str());
        std::fclose(config);
        // Read by libpulse when a context connects, which is after this point.
        setenv("PULSE_SERVER", ("unix:" + socket()).c_str(), 1);
    }
    ~PrivatePulse()
    {
        stop();
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    /// Starts the server; false when it did not come up.
    bool start()
    {
        unlink(socket().c_str());
        m_pid = fork();
        if (m_pid == 0) {
            setenv("HOME", m_dir.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
            const std::string file = m_dir + "/test.pa";
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--use-pid-file=no", "--log-level=error", "-F", file.c_str(), nullptr);
            _exit(127);
        }
        return m_pid > 0 && waitUntil([&] { return access(socket().c_str(), F_OK) == 0; }) &&
               PulsePcmOutput::probe(std::chrono::milliseconds(3000)) ==
                   PulsePcmOutput::Server::Answers;
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    void freeze() { kill(m_pid, SIGSTOP); }
    void thaw() { kill(m_pid, SIGCONT); }

    /// `pactl list sink-inputs`, or empty when pactl is not there.
    std::string sinkInputs() const
    {
        std::string out;
        if (FILE *p = popen("pactl list sink-inputs 2>/dev/null", "r")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
                out.append(buffer, n);
            pclose(p);
        }
        return out;
    }
    static bool hasPactl() { return std::system("pactl --version >/dev/null 2>&1") == 0; }

    /// The pipe sink's FIFO.
    std::string sinkFile() const { return m_dir + "/sink.pcm"; }

private:
    std::string socket() const { return m_dir + "/native"; }
    std::string m_dir;
    pid_t m_pid = -1;
};
