// The clock sender's plan and thread. The thread wakes at the next message's time (at most 1 ms
// apart, to take new schedules) and sends through the service, which the UI thread may use at the
// same time under the service's output lock.
#include "app/midi/midi_clock_sender.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace app {

namespace {

constexpr std::int64_t kPollNanoseconds = 1'000'000;
constexpr std::size_t kScheduleRingCapacity = 256;

}  // namespace

void ClockPlan::update(const ClockSchedule& schedule) {
    if (schedule.running && !running) {
        running = true;
        startPending = true;
        stopPending = false;
        nextTick = schedule.nextStep;  // the first tick marks the first step
    } else if (!schedule.running && running) {
        running = false;
        stopPending = true;
        startPending = false;
    }
    if (!running) return;
    tickLength = std::max<std::int64_t>(schedule.stepLength / kTicksPerStep, 1);
    boundary = schedule.nextStep;
    // Ticks follow the sequencer's steps: the tick nearest to its next step start lands on it.
    if (std::llabs(nextTick - boundary) < tickLength / 2) nextTick = boundary;
}

bool ClockPlan::due(std::int64_t now, unsigned char& status) {
    if (stopPending) {
        stopPending = false;
        status = 0xFC;
        return true;
    }
    if (!running) return false;
    if (startPending) {
        startPending = false;
        status = 0xFA;
        return true;
    }
    if (now < nextTick) return false;
    status = 0xF8;
    nextTick += tickLength;
    // A tick that was late (the thread slept through it) is not sent twice.
    if (nextTick + tickLength <= now) nextTick = now;
    return true;
}

std::int64_t ClockPlan::nextDue() const {
    if (stopPending) return 0;
    if (!running) return -1;
    return startPending ? 0 : nextTick;
}

MidiClockSender::MidiClockSender() : schedules(kScheduleRingCapacity) {}

MidiClockSender::~MidiClockSender() {
    stop();
}

void MidiClockSender::start(midi::MidiService& service) {
    if (thread.joinable()) return;
    ClockSchedule stale;
    while (schedules.pop(stale)) {
    }
    quit.store(false);
    sending.store(true, std::memory_order_release);
    thread = std::thread([this, &service] { run(service); });
}

void MidiClockSender::stop() {
    sending.store(false, std::memory_order_release);
    if (!thread.joinable()) return;
    quit.store(true);
    thread.join();
}

void MidiClockSender::publish(const ClockSchedule& schedule) noexcept {
    if (active()) schedules.push(schedule);  // a full ring drops it: a newer one follows
}

void MidiClockSender::run(midi::MidiService& service) {
    ClockPlan plan;
    while (!quit.load()) {
        ClockSchedule schedule;
        while (schedules.pop(schedule))
            plan.update(schedule);
        unsigned char status = 0;
        while (plan.due(midi::steadyNanoseconds(), status))
            service.sendRealTime(status);
        const std::int64_t now = midi::steadyNanoseconds();
        const std::int64_t next = plan.nextDue();
        const std::int64_t wait =
            next < 0 ? kPollNanoseconds : std::clamp<std::int64_t>(next - now, 0, kPollNanoseconds);
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
    // A sequencer that was running when sending ended is told to stop.
    plan.update(ClockSchedule{});
    unsigned char status = 0;
    while (plan.due(midi::steadyNanoseconds(), status))
        service.sendRealTime(status);
}

}  // namespace app
