/*
 * Runs frame ticks on the calling thread or through tick_, and holds input in waiting_ so that it
 * is handled between ticks. Events enter through press, post and keep; run takes them out one at a
 * time and handle passes each to the form or the shell. When a threaded tick ends, tickDone or
 * finish copies its picture to the window first and then runs what waited.
 */
#include "screen/tickQueue.h"

#include <algorithm>

namespace plx {

TickQueue::TickQueue(FrmScreen& form, RasterSurface& surface, QueueShell& shell, std::function<void()> done)
    : form_(form), surface_(surface), shell_(shell), tick_(std::move(done)) {}

TickQueue::~TickQueue() = default;

void TickQueue::timedTick(bool draw) {
    const auto t0 = std::chrono::steady_clock::now();
    form_.frameTick(draw);
    lastTick_ = std::chrono::steady_clock::now() - t0;
}

void TickQueue::frameTimer(bool draw, bool mayThread) {
    // Must come before lastTick_ is read below: a running tick writes that field on its own
    // thread.
    if (busy()) return;
    if (!mayThread || !onTickThread(lastIndex(form_.balls), lastTick_)) {
        tickHere(draw);
        return;
    }
    tick_.start([this, draw] { timedTick(draw); });
}

void TickQueue::tickHere(bool draw) {
    finish();
    timedTick(draw);
    shell_.copy(false);
}

void TickQueue::startOnThread(std::function<void()> work) { tick_.start(std::move(work)); }

void TickQueue::tickDone() {
    if (!tick_.tryFinish()) return;
    shell_.copy(false);
    run();
}

void TickQueue::finish() {
    if (!busy()) return;
    tick_.finish();
    shell_.copy(false);
    run();
}

void TickQueue::doubleClick() { form_.dblClick(); }

void TickQueue::press(const InputEvent& e, uint32_t ms) {
    if (doubleClick_.press(e.button, ms, e.x, e.y)) {
        form_.dblClick();
        return;
    }
    keep(e);
}

void TickQueue::post(const InputEvent& e) {
    keep(e);
    run();
}

void TickQueue::keep(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    // Looks at the last event only, so moves never merge across a press: Move, Move, Press, Move
    // leaves Move, Press, Move.
    if (e.kind == Kind::Move && !waiting_.empty() && waiting_.back().kind == Kind::Move) {
        waiting_.back() = e;
        return;
    }
    if (e.kind == Kind::Pulse || e.kind == Kind::Copy) {
        // Searches the whole queue, so a repeat is dropped even when other events came in between;
        // the earlier one keeps its place.
        const bool pending = std::any_of(waiting_.begin(), waiting_.end(), [&](const InputEvent& w) { return w.kind == e.kind; });
        if (pending) return;
    }
    waiting_.push_back(e);
}

void TickQueue::run() {
    // An event may start a tick of its own (a restart): the rest waits for that one then.
    while (!waiting_.empty() && !busy() && !shell_.ended()) {
        // Copied and removed before handling, so a handler that re-enters the queue can't run the
        // same event twice.
        const InputEvent e = waiting_.front();
        waiting_.pop_front();
        handle(e);
    }
}

void TickQueue::handle(const InputEvent& e) {
    // The pointer in the world frame as the surface lays it now, not when the event came.
    auto wx = [&] { return surface_.worldX(e.x); };
    auto wy = [&] { return surface_.worldY(e.y); };
    switch (e.kind) {
    case InputEvent::Kind::Press:
        form_.mouseDown(e.button, e.shift, wx(), wy());
        break;
    case InputEvent::Kind::Move:
        form_.mouseMove(e.button, e.shift, wx(), wy());
        break;
    case InputEvent::Kind::Release:
        form_.mouseUp(e.button, e.shift, wx(), wy());
        break;
    case InputEvent::Kind::Pulse:
        if (!shell_.pulsing()) return;
        form_.pulseTick();
        break;
    case InputEvent::Kind::Copy:
        shell_.copy(true);
        return;
    case InputEvent::Kind::Resize:
        shell_.resize(e.x, e.y);
        return;
    case InputEvent::Kind::Start:
        shell_.restart();
        return;
    }
    // Reached after mouse events and a live pulse; the other kinds return above, leaving any
    // copying to their shell call.
    shell_.copy(false);
}

}  // namespace plx
