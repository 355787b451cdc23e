// Sending MIDI clock while the sequencer runs on its own clock, so that a drum machine can follow
// it: Start when the sequencer starts, 24 ticks per quarter note (6 per step) locked to the
// sequencer's steps, Stop when it stops. The audio thread only publishes, without waiting, when
// the next step will be heard; a thread of its own sends the messages at their times.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "midi/midi_service.h"
#include "rt/spsc_ring.h"

namespace app {

// What the sequencer will do, as the audio thread sees it before a render.
struct ClockSchedule {
    bool running = false;
    std::int64_t nextStep = 0;    // steady-clock time at which the next step is heard
    std::int64_t stepLength = 0;  // nanoseconds a step lasts at the current tempo
};

// Which message is due when: the sending thread's plan, kept apart from the thread for testing.
class ClockPlan {
public:
    static constexpr int kTicksPerStep = 6;
    void update(const ClockSchedule& schedule);
    // The next message due at `now` (0xFA, 0xF8 or 0xFC) into status; false when none is.
    bool due(std::int64_t now, unsigned char& status);
    // When the next message falls due, or −1 when none is planned.
    std::int64_t nextDue() const;

private:
    bool running = false;
    bool startPending = false;
    bool stopPending = false;
    std::int64_t nextTick = 0;
    std::int64_t tickLength = 0;
    std::int64_t boundary = 0;  // the next step start as last published
};

class MidiClockSender {
public:
    MidiClockSender();
    ~MidiClockSender();
    MidiClockSender(const MidiClockSender&) = delete;
    MidiClockSender& operator=(const MidiClockSender&) = delete;

    // Starts or stops the sending thread, which sends through the service's open output.
    void start(midi::MidiService& service);
    void stop();
    bool active() const { return sending.load(std::memory_order_acquire); }

    // Audio thread, before each render; does nothing unless sending. Real-time safe.
    void publish(const ClockSchedule& schedule) noexcept;

private:
    void run(midi::MidiService& service);

    rt::SpscRing<ClockSchedule> schedules;
    std::atomic<bool> sending{false};
    std::atomic<bool> quit{false};
    std::thread thread;
};

}  // namespace app
